/*
 * Cuts text into lines, separated fields and marker values, and formats durations and counts
 * characters. Fields and markers exist twice, for cp1250 bytes and for QString, with the same
 * rules. The helpers share no state: lines from SplitLines can be handed to FindMarker or, one by
 * one, to ExtractField, and something not found comes back as an empty result.
 */
#include "TextUtils.h"

#include "Cp1250.h"

std::string ExtractField(std::string_view text, char separator, int n) {
    if (n < 1)
        return {};
    size_t start = 0;
    // Each pass steps over one separator: for "a|b|c" and n = 3, start goes 0, 2, 4 and the field
    // is "c".
    for (int field = 1; field < n; ++field) {
        const size_t sep = text.find(separator, start);
        if (sep == std::string_view::npos)
            return {};
        start = sep + 1;
    }
    const size_t end = text.find(separator, start);
    return std::string(
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

QString ExtractField(const QString& text, QChar separator, int n) {
    if (n < 1)
        return {};
    qsizetype start = 0;
    for (int field = 1; field < n; ++field) {
        const qsizetype sep = text.indexOf(separator, start);
        if (sep < 0)
            return {};
        start = sep + 1;
    }
    const qsizetype end = text.indexOf(separator, start);
    // A length of -1 makes mid() run to the end of the text.
    return text.mid(start, end < 0 ? -1 : end - start);
}

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    // Equal lengths are settled first, so indexing b by a's positions stays in range.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (cp1250::ToLower(static_cast<unsigned char>(a[i])) !=
            cp1250::ToLower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

std::string FindMarker(const std::vector<std::string>& lines, std::string_view name, bool* found) {
    for (const std::string& line : lines) {
        // The first "=" alone divides the line, so "A=b=c" has the name "A" and the value "b=c".
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        if (SameIgnoringCase(std::string_view(line).substr(0, eq), name)) {
            if (found)
                *found = true;
            return line.substr(eq + 1);
        }
    }
    if (found)
        *found = false;
    return {};
}

QString FindMarker(const QStringList& lines, const QString& name, bool* found) {
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        if (QStringView(line).left(eq).compare(name, Qt::CaseInsensitive) == 0) {
            if (found)
                *found = true;
            return line.mid(eq + 1);
        }
    }
    if (found)
        *found = false;
    return {};
}

std::vector<std::string_view> SplitLineViews(std::string_view bytes) {
    const size_t nul = bytes.find('\0');
    if (nul != std::string_view::npos)
        bytes = bytes.substr(0, nul);
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n')
            continue;
        // Two breaks in a row push an empty view, so a line's place in the result still gives its
        // line number.
        lines.push_back(bytes.substr(start, i - start));
        // In "a\r\nb" the break is found at 1, i moves on to the line feed at 2 and the next line
        // starts at 3.
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < bytes.size())
        lines.push_back(bytes.substr(start));
    return lines;
}

std::vector<std::string> SplitLines(std::string_view bytes) {
    const std::vector<std::string_view> views = SplitLineViews(bytes);
    return std::vector<std::string>(views.begin(), views.end());
}

QString FormatDuration(long long seconds) {
    if (seconds < 0)
        seconds = 0;
    const long long h = seconds / 3600;
    // Minutes and seconds wrap at 60 but hours do not: 3725 gives "01:02:05" and 360000 gives
    // "100:00:00".
    const long long m = seconds / 60 % 60;
    const long long s = seconds % 60;
    return QStringLiteral("%1:%2:%3")
        .arg(h, 2, 10, QLatin1Char('0'))
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(s, 2, 10, QLatin1Char('0'));
}

QString LeftCharacters(const QString& text, int n) {
    int units = 0;
    // Chars counts characters while units counts UTF-16 units; a surrogate without its partner
    // advances by one unit and counts as a character.
    for (int chars = 0; units < text.size() && chars < n; ++chars)
        units +=
            text.at(units).isHighSurrogate() && units + 1 < text.size() && text.at(units + 1).isLowSurrogate()
                ? 2
                : 1;
    return text.left(units);
}

int CharacterCount(const QString& text) {
    int chars = 0;
    for (int i = 0; i < text.size(); ++i, ++chars)
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
    return chars;
}

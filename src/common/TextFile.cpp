#include "TextFile.h"

#include "Cp1250.h"
#include "TextUtils.h"
#include "translations.h"

#include <string_view>

namespace {

TTextStatus FromFileStatus(TFileStatus s) {
    switch (s) {
    case TFileStatus::Ok:
        return TTextStatus::Ok;
    case TFileStatus::Missing:
        return TTextStatus::Missing;
    case TFileStatus::NotRegular:
        return TTextStatus::NotRegular;
    case TFileStatus::TooLarge:
        return TTextStatus::TooLarge;
    case TFileStatus::Unreadable:
        break;
    }
    return TTextStatus::Unreadable;
}

// Control characters a text may well hold: tab, line feed, vertical tab, form feed, carriage
// return and the old end-of-file mark.
bool IsTextControl(unsigned char c) {
    return c == 9 || c == 10 || c == 11 || c == 12 || c == 13 || c == 26;
}

// Text, as far as a typing exercise goes: no NUL, and other control characters rare.
bool LooksLikeText(std::string_view text) {
    size_t controls = 0;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == 0)
            return false;
        if ((c < 32 && !IsTextControl(c)) || c == 127)
            ++controls;
    }
    return controls * 32 <= text.size();
}

// UTF-8 to cp1250; a broken sequence gives one "?" per byte.
void DecodeUtf8(std::string_view in, std::string& out) {
    out.reserve(in.size());
    size_t i = 0;
    const size_t n = in.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(in[i]);
        if (c < 0x80) {
            out.push_back(char(c));
            ++i;
            continue;
        }
        char32_t cp = 0;
        const int len = cp1250::Utf8SequenceAt(in, i, cp);
        if (len == 0) {
            out.push_back(cp1250::kStandIn);
            ++i;
            continue;
        }
        out.push_back(cp1250::EncodeChar(cp));
        i += size_t(len);
    }
}

// UTF-16 (after its byte-order mark) to cp1250; false on a NUL character.
bool DecodeUtf16(std::string_view in, bool bigEndian, std::string& out) {
    out.reserve(in.size() / 2);
    auto unit = [&](size_t i) -> char16_t {
        const auto a = static_cast<unsigned char>(in[i]), b = static_cast<unsigned char>(in[i + 1]);
        return bigEndian ? char16_t(a << 8 | b) : char16_t(b << 8 | a);
    };
    const size_t n = in.size() / 2 * 2;
    for (size_t i = 0; i < n; i += 2) {
        char32_t cp = unit(i);
        if (cp == 0)
            return false;
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 3 < n) {
            const char16_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        out.push_back(cp1250::EncodeChar(cp)); // a lone surrogate has no form either
    }
    return true;
}

// The head of a file ends at its last line break, so no character or line is cut.
std::string_view WholeLines(std::string_view bytes) {
    const size_t end = bytes.find_last_of("\r\n");
    return end == std::string_view::npos ? bytes : bytes.substr(0, end + 1);
}

} // namespace

bool DecodeText(QByteArray& bytes, std::string& text, bool partial) {
    text.clear();
    std::string_view in(bytes.constData(), size_t(bytes.size()));
    const auto starts = [&](std::string_view mark) { return in.substr(0, mark.size()) == mark; };
    bool ok = true;
    if (starts("\xFF\xFE") || starts("\xFE\xFF")) {
        const bool bigEndian = in[0] == '\xFE';
        ok = DecodeUtf16(in.substr(2), bigEndian, text);
        // Cut heads end inside a line; the caller drops that line.
    } else {
        if (partial)
            in = WholeLines(in);
        if (in.find('\0') != std::string_view::npos) {
            ok = false;
        } else if (starts("\xEF\xBB\xBF")) {
            DecodeUtf8(in.substr(3), text);
        } else if (cp1250::LooksLikeUtf8(in)) {
            DecodeUtf8(in, text);
        } else {
            text.assign(in);
        }
    }
    bytes.clear();
    bytes.squeeze();
    if (!ok || !LooksLikeText(text)) {
        text.clear();
        text.shrink_to_fit();
        return false;
    }
    return true;
}

TTextStatus ReadTextFile(const QString& path, qint64 maxBytes, std::string& text) {
    text.clear();
    QByteArray bytes;
    const TFileStatus read = ReadRegularFile(path, maxBytes, bytes);
    if (read != TFileStatus::Ok)
        return FromFileStatus(read);
    return DecodeText(bytes, text) ? TTextStatus::Ok : TTextStatus::NotText;
}

TTextStatus ReadTextLines(const QString& path, qint64 maxBytes, std::vector<std::string>& lines) {
    lines.clear();
    std::string text;
    const TTextStatus status = ReadTextFile(path, maxBytes, text);
    if (status == TTextStatus::Ok)
        lines = SplitLines(text);
    return status;
}

TTextStatus ReadTextHeadLines(const QString& path, qint64 headBytes, std::vector<std::string>& lines) {
    lines.clear();
    QByteArray bytes;
    bool truncated = false;
    const TFileStatus read = ReadRegularFileHead(path, headBytes, bytes, &truncated);
    if (read != TFileStatus::Ok)
        return FromFileStatus(read);
    std::string text;
    if (!DecodeText(bytes, text, truncated))
        return TTextStatus::NotText;
    lines = SplitLines(text);
    // The last line of a cut head may go on in the rest of the file.
    if (truncated && !lines.empty() && !text.empty() && text.back() != '\n' && text.back() != '\r')
        lines.pop_back();
    return TTextStatus::Ok;
}

QString TextStatusMessage(TTextStatus status, const QString& path, qint64 maxBytes) {
    const char* key = nullptr;
    std::vector<FmtArg> args{path};
    switch (status) {
    case TTextStatus::Ok:
        return QString();
    case TTextStatus::Missing:
        key = "FileNotFound";
        break;
    case TTextStatus::NotRegular:
        key = "FileNotRegular";
        break;
    case TTextStatus::TooLarge:
        key = "FileTooLarge";
        args.emplace_back(int(maxBytes / (1024 * 1024)));
        break;
    case TTextStatus::NotText:
        key = "FileNotText";
        break;
    case TTextStatus::Unreadable:
        key = "FileNotReadable";
        break;
    }
    // Without its text in the table the message still names the file.
    if (Translate(key) == QLatin1String(key))
        return QLatin1String(key) + QLatin1String(": ") + path;
    return TranslateFormat(QLatin1String(key), args);
}

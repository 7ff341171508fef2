/*
 * Expands a message template in one left-to-right pass, copying ordinary characters and handing
 * each "%" to a parser that fills a Spec without touching the output. The argument that the Spec
 * selects is then rendered into a local string, which is appended only once it is complete. A
 * failure at either step therefore leaves no partial text behind, and the scanner can copy the
 * template's own characters instead. A running argument position links successive placeholders,
 * and an explicit index moves it.
 */
#include "SafeFormat.h"

#include "Language.h"

#include <QLocale>

namespace {

// In the numeric fields -1 means "not given", which keeps an explicit zero, as in "%.0f", distinct
// from an absent number.
struct Spec {
    int index = -1; // explicit argument index, -1 for the next one
    bool left = false;
    int width = -1;
    int precision = -1;
    QChar type;
};

// Parses a placeholder starting at format[pos] == '%'; returns the position after it, or -1 when
// the text there is not a placeholder.
qsizetype ParseSpec(const QString& f, qsizetype pos, Spec& spec) {
    qsizetype i = pos + 1;
    const qsizetype n = f.size();
    // Succeeds with -1 when there are no digits, so callers tell an absent number from a malformed
    // one. The test below 128 is needed because isDigit also accepts digits of other scripts, for
    // which subtracting '0' would give nonsense.
    auto readNumber = [&](int& out) {
        if (i < n && f[i] == QLatin1Char('*'))
            return false; // argument-supplied widths are not supported in messages
        long long v = -1;
        while (i < n && f[i].isDigit() && f[i].unicode() < 128) {
            v = (v < 0 ? 0 : v) * 10 + (f[i].unicode() - '0');
            if (v > 1000)
                return false; // no message needs a field this wide
            ++i;
        }
        out = static_cast<int>(v);
        return true;
    };
    // The first number is an index or a width, and only a following ":" decides: "%1:5d" gives
    // index 1 and width 5, "%5d" just width 5.
    int first = -1;
    if (!readNumber(first))
        return -1;
    if (i < n && f[i] == QLatin1Char(':')) {
        if (first < 0)
            return -1;
        spec.index = first;
        ++i;
        first = -1;
    }
    if (first < 0 && i < n && f[i] == QLatin1Char('-')) {
        spec.left = true;
        ++i;
    }
    if (first >= 0)
        spec.width = first;
    else if (!readNumber(spec.width))
        return -1;
    if (i < n && f[i] == QLatin1Char('.')) {
        ++i;
        if (!readNumber(spec.precision))
            return -1;
        // A dot without digits counts as precision 0.
        if (spec.precision < 0)
            spec.precision = 0;
    }
    if (i >= n)
        return -1;
    const QChar t = f[i].toLower();
    static const QString kTypes = QStringLiteral("dusfegnmx");
    if (!kTypes.contains(t))
        return -1;
    spec.type = t;
    return i + 1;
}

bool Render(const Spec& spec, const FmtArg& arg, QString& out) {
    const char16_t t = spec.type.unicode();
    QString body;
    if (t == 'd' || t == 'u' || t == 'x') {
        if (arg.kind() != FmtArg::Kind::Integer)
            return false;
        long long v = arg.integer();
        const bool negative = v < 0 && t == 'd';
        // Negating in unsigned arithmetic keeps the smallest long long from overflowing.
        unsigned long long mag =
            negative ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
        // Negative values show as their 32-bit pattern: -1 gives 4294967295 here and FFFFFFFF for
        // "x".
        if (t == 'u' && v < 0)
            mag = static_cast<unsigned long long>(v) & 0xFFFFFFFFULL;
        if (t == 'x' && v < 0)
            mag = static_cast<unsigned long long>(v) & 0xFFFFFFFFULL;
        body = QString::number(mag, t == 'x' ? 16 : 10).toUpper();
        if (spec.precision > body.size())
            body = QString(spec.precision - body.size(), QLatin1Char('0')) + body;
        // The sign goes on after the zero padding, so "%.2d" with -5 gives "-05".
        if (negative)
            body.prepend(QLatin1Char('-'));
    } else if (t == 's') {
        if (arg.kind() != FmtArg::Kind::Text)
            return false;
        body = arg.text();
        if (spec.precision >= 0 && body.size() > spec.precision)
            body.truncate(spec.precision);
    } else {
        double v;
        if (arg.kind() == FmtArg::Kind::Real)
            v = arg.real();
        else if (arg.kind() == FmtArg::Kind::Integer)
            v = static_cast<double>(arg.integer());
        else
            return false;
        const int prec = spec.precision < 0 ? 2 : spec.precision;
        // The program's one number form, whatever the system's locale: "." and no groups ("%n"
        // too, which would group thousands).
        const QLocale locale = language::NumberLocale();
        switch (t) {
        case 'e':
            body = locale.toString(v, 'e', prec);
            break;
        case 'g':
            body = locale.toString(v, 'g', spec.precision < 0 ? 15 : prec);
            break;
        default:
            body = locale.toString(v, 'f', prec);
        }
    }
    // Width only pads and never cuts.
    if (spec.width > body.size()) {
        const QString pad(spec.width - body.size(), QLatin1Char(' '));
        body = spec.left ? body + pad : pad + body;
    }
    out += body;
    return true;
}

} // namespace

QString SafeFormat(const QString& format, const std::vector<FmtArg>& args) {
    QString out;
    out.reserve(format.size() + 16);
    size_t next = 0;
    qsizetype i = 0;
    const qsizetype n = format.size();
    while (i < n) {
        const QChar c = format[i];
        if (c != QLatin1Char('%')) {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < n && format[i + 1] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            i += 2;
            continue;
        }
        Spec spec;
        const qsizetype end = ParseSpec(format, i, spec);
        if (end < 0) {
            out += c;
            ++i;
            continue;
        }
        const size_t argIndex = spec.index >= 0 ? static_cast<size_t>(spec.index) : next;
        // Numbering continues after an explicit index: "%1:s %s" takes arguments 1 and 2. The
        // position advances even if rendering fails, so later placeholders keep their arguments.
        next = argIndex + 1;
        if (argIndex >= args.size() || !Render(spec, args[argIndex], out))
            out += QStringView(format).mid(i, end - i);
        i = end;
    }
    return out;
}

// printf-style formatting of message texts that come from data files. A message text is data, so
// a placeholder without a matching argument must never crash or read past the arguments: it is
// left in the result as written and the rest is still formatted.
#pragma once

#include <QString>
#include <string>
#include <vector>

class FmtArg {
public:
    enum class Kind { Integer, Real, Text };
    FmtArg(int v) : kind_(Kind::Integer), int_(v) {}
    FmtArg(long v) : kind_(Kind::Integer), int_(v) {}
    FmtArg(long long v) : kind_(Kind::Integer), int_(v) {}
    FmtArg(unsigned v) : kind_(Kind::Integer), int_(v) {}
    FmtArg(double v) : kind_(Kind::Real), real_(v) {}
    FmtArg(const QString& v) : kind_(Kind::Text), text_(v) {}
    FmtArg(const char* v) : kind_(Kind::Text), text_(QString::fromUtf8(v)) {}

    Kind kind() const { return kind_; }
    long long integer() const { return int_; }
    double real() const { return real_; }
    const QString& text() const { return text_; }

private:
    Kind kind_;
    long long int_ = 0;
    double real_ = 0;
    QString text_;
};

// Placeholders: %[index:][-][width][.precision]type with type d, u, x, s, f, e, g, n, m (case
// ignored) and %% for a percent sign. For d/u/x the precision is the least number of digits
// ("%0.2d" -> "05"); for f/e/g/n/m it is the number of decimals (2 unless given); for s it cuts the
// text. A placeholder is left as written when its argument is missing or of the wrong kind
// (a number for %s, text for %d); an integer serves a real placeholder. Reals are written in the
// program's one number form (language::NumberLocale): "." and no thousands groups, "%n" included.
QString SafeFormat(const QString& format, const std::vector<FmtArg>& args);

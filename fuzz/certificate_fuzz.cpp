// Fuzz target: any bytes as a certificate template with the values it is filled with: UTF-8 text
// whose first six parts, cut at U+0001, are the name, date, course and the three gender texts, the
// rest the template. Filling is one pass: the template's placeholders (letter case ignored) become
// the values escaped for HTML, and nothing a value holds is read again, neither as a placeholder
// nor as markup. Checked by filling with stand-in characters neither the template nor a value holds: the
// filled page is the stand-ins' page with each stand-in replaced by its escaped value, it holds no
// placeholder (but one a figure's digits complete), and it has the template's own tags only.
#include "course/certificate.h"

#include <QRegularExpression>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr int kTexts = 6;

QChar StandIn(int i) {
    return QChar(char16_t(0xE000 + i));
}

QString* Field(TCertificateValues& v, int i) {
    QString* fields[kTexts] = {&v.Name, &v.Date, &v.Course, &v.Sex1, &v.Sex2, &v.Sex3};
    return fields[i];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringList parts = text.split(QChar(1));
    TCertificateValues values;
    values.Cpm = 187.125;
    values.Accuracy = 96.5;
    TCertificateValues standIns = values;
    for (int i = 0; i < kTexts; ++i) {
        *Field(values, i) = parts.size() > 1 ? parts.takeFirst() : QString();
        *Field(standIns, i) = StandIn(i);
    }
    QString htmlTemplate = parts.join(QChar(1));
    for (int i = 0; i < kTexts; ++i) {
        htmlTemplate.remove(StandIn(i));
        for (int k = 0; k < kTexts; ++k)
            Field(values, k)->remove(StandIn(i));
    }

    const QString filled = FillCertificateTemplate(htmlTemplate, values);
    const QString marked = FillCertificateTemplate(htmlTemplate, standIns);
    QString expected = marked;
    for (int i = kTexts - 1; i >= 0; --i)
        expected.replace(StandIn(i), Field(values, i)->toHtmlEscaped());
    if (filled != expected)
        std::abort();

    static const QRegularExpression placeholder(
        QStringLiteral("#(name|date|course|cpm|accuracy|sex1|sex2|sex3)"),
        QRegularExpression::CaseInsensitiveOption);
    // With figures that could not end a placeholder's name (a template's "#sex" before "#cpm"
    // of "1..." reads "#sex1..." as text, rightly left alone).
    TCertificateValues noFigures = standIns;
    noFigures.Cpm = noFigures.Accuracy = 0;
    if (FillCertificateTemplate(htmlTemplate, noFigures).contains(placeholder))
        std::abort();
    if (filled.count(QLatin1Char('<')) != htmlTemplate.count(QLatin1Char('<')) ||
        filled.count(QLatin1Char('>')) != htmlTemplate.count(QLatin1Char('>')))
        std::abort();
    return 0;
}

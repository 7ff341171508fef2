// UTF-8 -> cp1250 conversion of text sources, line by line so errors can name the line.
#include "TextConvert.h"

#include "common/Cp1250.h"

#include <QString>
#include <QStringDecoder>

// Converts line by line and returns the joined result; the first malformed or unmappable character
// throws with `where` and the 1-based line number, so no partial text is returned.
std::string Utf8ToCp1250(const std::string& utf8, const std::string& where) {
    std::string_view rest(utf8);
    if (rest.substr(0, 3) == "\xEF\xBB\xBF")
        rest.remove_prefix(3);
    std::string out;
    out.reserve(rest.size());
    int lineNo = 0;
    while (!rest.empty()) {
        ++lineNo;
        const size_t nl = rest.find('\n');
        // The line keeps its "\n", so line ends reach the output and `rest` shrinks on every pass,
        // even for a blank line.
        const std::string_view line = rest.substr(0, nl == std::string_view::npos ? rest.size() : nl + 1);
        rest.remove_prefix(line.size());

        // Stateless: a sequence cut off at the end of the line counts as an error instead of
        // waiting for more bytes.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder.decode(QByteArrayView(line.data(), qsizetype(line.size())));
        if (decoder.hasError())
            throw TextConvertError(where + ":" + std::to_string(lineNo) + ": invalid UTF-8");
        cp1250::TEncodeReport report;
        const std::string encoded = cp1250::Encode(text, &report);
        if (!report.Exact()) {
            const qsizetype bad = report.FirstBad;
            char32_t ch = text.at(bad).unicode();
            // `FirstBad` indexes UTF-16 units, so a pair is joined first: D83D DE00 is reported as
            // U+1F600, not U+D83D.
            if (QChar::isHighSurrogate(ch) && bad + 1 < text.size())
                ch = QChar::surrogateToUcs4(text.at(bad), text.at(bad + 1));
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", unsigned(ch));
            throw TextConvertError(where + ":" + std::to_string(lineNo) + ": character " + code +
                                   " has no cp1250 form");
        }
        out += encoded;
    }
    return out;
}

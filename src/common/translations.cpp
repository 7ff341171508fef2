/*
 * Looks texts up by key in a list of "key=text" lines, which is decoded once on loading and
 * searched from the top at each call. The free functions go through the global Translations and
 * fall back to the key while it is null.
 */
#include "translations.h"

#include "Cp1250.h"
#include "Language.h"
#include "TextUtils.h"

TTranslations* Translations = nullptr;

void TTranslations::LoadFromStream(const std::string& bytes) {
    QStringList lines;
    for (const std::string& line : SplitLines(bytes))
        lines << cp1250::Decode(line);
    Lines_ = std::move(lines);
}

QString TTranslations::GetText(const QString& key) const {
    const QString text = FindMarker(Lines_, key);
    // A line "cpm=" with nothing after the sign counts as missing too, so GetText("cpm") gives
    // "cpm".
    return text.isEmpty() && !key.isEmpty() ? key : text;
}

QString TTranslations::FormatText(const QString& key, const std::vector<FmtArg>& args) const {
    return SafeFormat(GetText(key), args);
}

QString Translate(const QString& key) {
    return Translations ? Translations->GetText(key) : key;
}

QString Translate(const char* key) {
    return Translate(QString::fromUtf8(key));
}

QString TranslateFormat(const QString& key, const std::vector<FmtArg>& args) {
    return SafeFormat(Translate(key), args);
}

QString SpeedText(double cpm, int decimals) {
    return language::FixedNumber(cpm, decimals) + Translate("cpm");
}

QString SpeedUnit() {
    return Translate("cpm").trimmed();
}

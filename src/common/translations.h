// The message table: keyed texts ("key=text" lines of "messages.txt") that every caption and
// message of the program is fetched from. A missing key shows the key itself.
#pragma once

#include "SafeFormat.h"

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

class TTranslations {
public:
    // Replaces the lines with the text of a "messages.txt" member (cp1250 bytes).
    void LoadFromStream(const std::string& bytes);
    void LoadFromLines(QStringList lines) { Lines_ = std::move(lines); }

    // The text of `key` by the marker rule, or the key itself when the text is empty.
    QString GetText(const QString& key) const;
    // GetText(key) formatted with the arguments; placeholders that do not fit stay as written.
    QString FormatText(const QString& key, const std::vector<FmtArg>& args) const;

private:
    QStringList Lines_;
};

// The program-wide message table, created and loaded by the frame; null until then.
extern TTranslations* Translations;

// The table's text for `key`, or the key itself while there is no table yet.
QString Translate(const QString& key);
QString Translate(const char* key);
// Translate(key) formatted through the safe formatter.
QString TranslateFormat(const QString& key, const std::vector<FmtArg>& args);

// A speed as every page writes it: the figure with `decimals` decimals followed directly by the
// unit text "cpm", whose own leading blank makes "1087.90 zn./min" ("%.2f" + Translate("cpm")).
QString SpeedText(double cpm, int decimals = 2);
// The unit alone, for a title or a scale: "zn./min".
QString SpeedUnit();

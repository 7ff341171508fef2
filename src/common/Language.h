// The interface language ("pl", the program's own, or "en") and the one rule that finds a
// language's variant of an archive member or a program-folder file: for a language other than
// Polish the name with the language's folder in front ("en/messages.txt", "help\en\index.htm")
// when that exists, else the name itself.
#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>

namespace language {

inline constexpr const char* kPolish = "pl";
inline constexpr const char* kEnglish = "en";

// The languages the program speaks, in the order the options page offers them.
QStringList Codes();
// A known code as it is, anything else Polish.
QString Normalized(const QString& code);

// The language in use. The frame sets it from the settings store at start and when the options
// page changes it; pages read it whenever they look a member up. Setting it also puts the
// toolkit's own texts (file and colour dialogs, standard buttons, the text fields' context menus)
// in that language, from Qt's installed translations (see LoadToolkitTranslation).
QString Current();
void SetCurrent(const QString& code);

// Installs Qt's own translation of the current language ("qtbase_pl.qm") from `folder` in place of
// the one installed before; English needs none. False, and Qt's English texts, when there is no
// application object or the folder has no such translation: not an error.
bool LoadToolkitTranslation(const QString& folder);
// The folder Qt's translations are installed in.
QString ToolkitTranslationFolder();

// The folder part of the current language's variants: "" for Polish, "en/" for English.
QString MemberPrefix();

// The current language's variant of an archive member: MemberPrefix() + name when `exists` says
// the archive holds it, else `name`.
QString VariantName(const QString& name, const std::function<bool(const QString&)>& exists);

// The name under which a data file keeps the current language's wording of a value next to the
// Polish one ("#title" -> "#title_en", an attribute "Name" -> "Name_en"); empty in Polish, where
// the plain name is the wording.
std::string NameVariant(const std::string& name);

// The current language's variant of a help page named relative to the program folder with "\"
// separators ("help\index.htm" -> "help\en\index.htm", "help\course\kurs_1.htm" ->
// "help\en\course\kurs_1.htm") when that file exists; every other name is returned as it is.
QString HelpPage(const QString& relativeName);

// The program's forms of numbers and dates, one on every page and in every language, whatever the
// system's locale or the toolkit's default locale says: numbers take "." as the decimal point and
// are never cut into thousands groups (the figures are at most a few thousand, and a "," or blank
// between the digits would read as a decimal comma or as two numbers to a Polish student); a date
// is written in the interface language with the month's name.

// The locale every number is formed and read with: the C locale, groups left out.
QLocale NumberLocale();
// `value` in fixed notation with `decimals` decimals: "1087.90".
QString FixedNumber(double value, int decimals);
// A whole number: "1088", "-5".
QString WholeNumber(double value);
// A day in the interface language: "3 stycznia 2027" (the month's name as a date says it),
// "3 January 2027". Empty for an invalid date.
QString DateText(const QDate& day);

} // namespace language

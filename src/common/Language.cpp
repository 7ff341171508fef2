/*
 * Keeps the code of the interface language and derives from it whatever depends on the language:
 * Qt's own translation, the names of archive members and help pages, and the form of dates.
 * SetCurrent is the one place that changes the code, and it reloads Qt's translation at once; the
 * other functions read the code at each call, so results obtained earlier do not follow a switch.
 * Polish is the base language, whose names carry no mark, and a missing variant falls back to the
 * base name.
 */
#include "Language.h"

#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>
#include <cmath>
#include <memory>

namespace language {
namespace {
QString CurrentCode = QString::fromLatin1(kPolish);
// Owned by the application object, so it goes with it.
QPointer<QTranslator> ToolkitTranslator;
} // namespace

QStringList Codes() {
    return {QString::fromLatin1(kPolish), QString::fromLatin1(kEnglish)};
}

// An unknown or empty code becomes Polish, so CurrentCode holds nothing but an entry of Codes().
QString Normalized(const QString& code) {
    const QString folded = code.trimmed().toLower();
    return Codes().contains(folded) ? folded : QString::fromLatin1(kPolish);
}

QString Current() {
    return CurrentCode;
}

void SetCurrent(const QString& code) {
    CurrentCode = Normalized(code);
    LoadToolkitTranslation(ToolkitTranslationFolder());
}

QString ToolkitTranslationFolder() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool LoadToolkitTranslation(const QString& folder) {
    QCoreApplication* app = QCoreApplication::instance();
    // The old translator goes first, even when no new one follows; deleting it also clears the
    // QPointer.
    if (ToolkitTranslator) {
        QCoreApplication::removeTranslator(ToolkitTranslator);
        delete ToolkitTranslator.data();
    }
    // Qt's built-in texts are English already, so false here does not mean a failure.
    if (!app || CurrentCode == QLatin1String(kEnglish))
        return false;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_") + CurrentCode, folder) ||
        !QCoreApplication::installTranslator(translator.get()))
        return false;
    // Ownership passes to the application only after a successful install; until then the
    // unique_ptr frees the translator on failure.
    ToolkitTranslator = translator.release();
    ToolkitTranslator->setParent(app);
    return true;
}

QString MemberPrefix() {
    return CurrentCode == QLatin1String(kPolish) ? QString() : CurrentCode + QLatin1Char('/');
}

QString VariantName(const QString& name, const std::function<bool(const QString&)>& exists) {
    const QString prefix = MemberPrefix();
    if (prefix.isEmpty() || name.isEmpty())
        return name;
    const QString variant = prefix + name;
    return exists(variant) ? variant : name;
}

std::string NameVariant(const std::string& name) {
    if (CurrentCode == QLatin1String(kPolish) || name.empty())
        return std::string();
    return name + '_' + CurrentCode.toStdString();
}

QString HelpPage(const QString& relativeName) {
    if (CurrentCode == QLatin1String(kPolish))
        return relativeName;
    QString name = relativeName;
    // Slashes are unified only in the copy, so each fallback returns the caller's spelling
    // untouched.
    name.replace(QLatin1Char('/'), QLatin1Char('\\'));
    const QString folder = QStringLiteral("help\\");
    if (!name.startsWith(folder, Qt::CaseInsensitive))
        return relativeName;
    const QString variant = folder + CurrentCode + QLatin1Char('\\') + name.mid(folder.size());
    return QFileInfo(ProgramFolderPath(variant)).isFile() ? variant : relativeName;
}

QLocale NumberLocale() {
    static const QLocale locale = [] {
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::OmitGroupSeparator);
        return c;
    }();
    return locale;
}

QString FixedNumber(double value, int decimals) {
    return NumberLocale().toString(value, 'f', decimals);
}

// 2.5 gives "3" and -0.4 gives "0". The 9e18 limit stays below the 64-bit maximum of about
// 9.22e18, beyond which llround has no defined result; larger values, infinities and NaN go
// through FixedNumber.
QString WholeNumber(double value) {
    // Rounded half away from zero, and never "-0".
    return std::isfinite(value) && std::fabs(value) < 9e18 ? QString::number(std::llround(value))
                                                           : FixedNumber(value, 0);
}

QString DateText(const QDate& day) {
    if (!day.isValid())
        return QString();
    // Qt's own data of the language, not the system's: the same on every machine.
    const QLocale locale = CurrentCode == QLatin1String(kEnglish)
                               ? QLocale(QLocale::English, QLocale::UnitedKingdom)
                               : QLocale(QLocale::Polish, QLocale::Poland);
    return locale.toString(day, QStringLiteral("d MMMM yyyy"));
}

} // namespace language

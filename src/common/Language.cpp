#include "Language.h"

#include "ProgramFolder.h"

#include <QFileInfo>

namespace language {
namespace {
QString CurrentCode = QString::fromLatin1(kPolish);
} // namespace

QStringList Codes() {
    return {QString::fromLatin1(kPolish), QString::fromLatin1(kEnglish)};
}

QString Normalized(const QString& code) {
    const QString folded = code.trimmed().toLower();
    return Codes().contains(folded) ? folded : QString::fromLatin1(kPolish);
}

QString Current() {
    return CurrentCode;
}

void SetCurrent(const QString& code) {
    CurrentCode = Normalized(code);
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

QString HelpPage(const QString& relativeName) {
    if (CurrentCode == QLatin1String(kPolish))
        return relativeName;
    QString name = relativeName;
    name.replace(QLatin1Char('/'), QLatin1Char('\\'));
    const QString folder = QStringLiteral("help\\");
    if (!name.startsWith(folder, Qt::CaseInsensitive))
        return relativeName;
    const QString variant = folder + CurrentCode + QLatin1Char('\\') + name.mid(folder.size());
    return QFileInfo(ProgramFolderPath(variant)).isFile() ? variant : relativeName;
}

} // namespace language

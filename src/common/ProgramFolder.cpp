#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString& FolderOverride() {
    static QString folder;
    return folder;
}

QString WithSlash(QString folder) {
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

bool HasWildcard(const QString& part) {
    return part.contains(QLatin1Char('*')) || part.contains(QLatin1Char('?'));
}

} // namespace

QString ProgramFolder() {
    if (!FolderOverride().isEmpty())
        return FolderOverride();
    return WithSlash(QCoreApplication::applicationDirPath());
}

void SetProgramFolder(const QString& folder) {
    FolderOverride() = folder.isEmpty() ? QString() : WithSlash(QDir::cleanPath(folder));
}

QString ResolvePathCase(const QString& path) {
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (p.isEmpty() || QFileInfo::exists(p))
        return p;

    const bool absolute = p.startsWith(QLatin1Char('/'));
    const QStringList parts = p.split(QLatin1Char('/'), Qt::KeepEmptyParts);
    QString resolved = absolute ? QStringLiteral("/") : QString();
    bool lost = false; // once a part matches nothing, the rest is kept as written
    for (qsizetype i = absolute ? 1 : 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        QString name = part;
        if (!lost && !part.isEmpty() && part != QLatin1String(".") && part != QLatin1String("..") &&
            !HasWildcard(part)) {
            const QString candidate = resolved + part;
            if (!QFileInfo::exists(candidate)) {
                const QDir dir(resolved.isEmpty() ? QStringLiteral(".") : resolved);
                const QStringList entries = dir.entryList(
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
                name.clear();
                for (const QString& entry : entries) {
                    if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                        name = entry;
                        break;
                    }
                }
                if (name.isEmpty()) {
                    name = part;
                    lost = true;
                }
            }
        }
        resolved += name;
        if (i + 1 < parts.size())
            resolved += QLatin1Char('/');
    }
    return resolved;
}

QString ProgramFolderPath(const QString& relativeName) {
    QString rel = relativeName;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (rel.startsWith(QLatin1Char('/')))
        rel.remove(0, 1);
    return ResolvePathCase(ProgramFolder() + rel);
}

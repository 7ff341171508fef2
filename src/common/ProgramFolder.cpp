/*
 * Locates the program's folder, turns names written with backslashes or in another letter case
 * into paths on disk, and tells which paths lead out of that folder. ResolvePathCase matches names
 * to the disk, RealPath follows links, and the containment tests compare the results as text. The
 * settings and database locations follow from ProgramFolderIsWritable, which is asked afresh each
 * time and chooses between the program folder and the user's own. The one state kept is the folder
 * override, so it has to be set before paths are asked for.
 */
#include "ProgramFolder.h"

#include "SafeFormat.h"
#include "translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString& FolderOverride() {
    static QString folder;
    return folder;
}

// The program folder ends in a slash, so relative names are appended to it directly.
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

// An empty name clears the override. cleanPath drops a trailing slash, so WithSlash has to come
// after it.
void SetProgramFolder(const QString& folder) {
    FolderOverride() = folder.isEmpty() ? QString() : WithSlash(QDir::cleanPath(folder));
}

// An exact name wins over one that differs in case: with only "help/index.htm" on disk,
// "Help\INDEX.HTM" gives "help/index.htm". Unmatched names still come back as a path, so a file
// yet to be made can be named too.
QString ResolvePathCase(const QString& path) {
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (p.isEmpty() || QFileInfo::exists(p))
        return p;

    const bool absolute = p.startsWith(QLatin1Char('/'));
    // An absolute path splits into an empty first part, which the loop skips because `resolved`
    // already starts with "/". A trailing slash survives as an empty last part.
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
                // System also lists links to nothing, which exists() reports as missing. Sorting
                // by name settles which of several names differing only in case is taken.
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
    // "\help" is meant relative to the program folder too. A ".." is kept here;
    // InsideProgramFolder judges where it leads.
    while (rel.startsWith(QLatin1Char('/')))
        rel.remove(0, 1);
    return ResolvePathCase(ProgramFolder() + rel);
}

namespace {

// Links followed at most this deep, as the system does (MAXSYMLINKS).
constexpr int kMaxLinkDepth = 40;

// A path that does not exist is resolved through its parent: with "/a/link" pointing to "/b",
// "/a/link/new.txt" gives "/b/new.txt". `depth` counts steps to a parent as well as links; an
// empty result means unresolved.
QString RealPathAt(const QString& path, int depth) {
    if (depth > kMaxLinkDepth)
        return QString();
    const QFileInfo info(path);
    if (const QString canonical = info.canonicalFilePath(); !canonical.isEmpty())
        return canonical;
    const QString absolute = info.absoluteFilePath();
    if (info.isSymLink()) { // a link to nothing: where it points is where a file would be made
        QString target = info.symLinkTarget();
        return target.isEmpty() ? QString() : RealPathAt(target, depth + 1);
    }
    const qsizetype slash = absolute.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0)
        return QDir::cleanPath(absolute);
    const QString name = absolute.mid(slash + 1);
    const QString folder = RealPathAt(absolute.left(slash), depth + 1);
    if (folder.isEmpty())
        return QString();
    // ".." of a folder that does not exist: nothing can be opened there, so the text decides.
    return QDir::cleanPath(folder + QLatin1Char('/') + name);
}

// The added slash keeps "/opt/typoria2" from counting as under "/opt/typoria". An unresolved,
// empty path is under nothing.
bool IsUnder(const QString& path, const QString& root) {
    return !root.isEmpty() && !path.isEmpty() &&
           (path == root ||
            path.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/')));
}

} // namespace

QString RealPath(const QString& path) {
    // Qt hands a name holding a NUL back unresolved, while the system would follow it cut short at
    // the NUL: such a name leads nowhere.
    if (path.isEmpty() || path.contains(QChar(0)))
        return QString();
    return RealPathAt(path, 0);
}

// Both sides are resolved, so a program folder reached through a link still contains its files,
// while a link inside it that points elsewhere does not count.
bool InsideProgramFolder(const QString& path) {
    return IsUnder(RealPath(ResolvePathCase(path)), RealPath(ProgramFolder()));
}

// Judges the name as written, without following its links, unlike InsideProgramFolder.
bool NamedInProgramFolder(const QString& path) {
    // A tool without an application object (zlbpack) has no program folder to keep to.
    if (FolderOverride().isEmpty() && !QCoreApplication::instance())
        return false;
    const QString folder = ProgramFolder();
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (p.startsWith(folder))
        return true;
    const QString absolute =
        QDir::cleanPath(QDir::isAbsolutePath(p) ? p : QDir::current().absoluteFilePath(p));
    // The second test accepts a path that names the folder by its real location when
    // ProgramFolder() goes through a link.
    return IsUnder(absolute, QDir::cleanPath(folder)) || IsUnder(absolute, RealPath(folder));
}

QString PathOutsideMessage(const QString& shown) {
    const QString key = QStringLiteral("PathOutside");
    QString format = Translate(key);
    if (format == key) // the message table itself may be what was refused
        format = QStringLiteral("Ścieżka %s prowadzi poza folder programu %s. Program jej nie otworzy.");
    return SafeFormat(format,
                      {QDir::toNativeSeparators(shown), QDir::toNativeSeparators(RealPath(ProgramFolder()))});
}

namespace {

QString HomeFolder() {
    const QString home = qEnvironmentVariable("HOME");
    if (!home.isEmpty() && QDir::isAbsolutePath(home))
        return home;
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir)
        return QFile::decodeName(pw->pw_dir);
    return QDir::rootPath();
}

// The base folders' variables must hold absolute paths; anything else is ignored.
QString XdgFolder(const char* variable, const char* underHome) {
    // With HOME "/home/u" and XDG_CONFIG_HOME unset or relative, the configuration folder is
    // "/home/u/.config/typoria".
    QString base = qEnvironmentVariable(variable);
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = HomeFolder() + QLatin1Char('/') + QLatin1String(underHome);
    return QDir::cleanPath(base + QStringLiteral("/typoria"));
}

} // namespace

bool ProgramFolderIsWritable() {
    const QString folder = ProgramFolder();
    // The marker file outranks permissions: an installed copy keeps to the user's folders even
    // when run by an account that could write here.
    if (QFileInfo::exists(folder + QLatin1String(kInstalledMarker)))
        return false;
    // The effective user decides, as it does for the writes themselves.
    return ::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK, AT_EACCESS) == 0;
}

QString UserConfigFolder() {
    return XdgFolder("XDG_CONFIG_HOME", ".config");
}

QString UserDataFolder() {
    return XdgFolder("XDG_DATA_HOME", ".local/share");
}

QString SettingsFileName() {
    if (ProgramFolderIsWritable())
        return ProgramFolderPath(QStringLiteral("typoria.ini"));
    return UserConfigFolder() + QStringLiteral("/typoria.ini");
}

// Empty when the program folder is writable, since its typoria.ini is then the settings file
// itself and not a layer beneath it.
QString SettingsDefaultsFileName() {
    return ProgramFolderIsWritable() ? QString() : ProgramFolderPath(QStringLiteral("typoria.ini"));
}

QString LocalDatabaseFolder() {
    if (ProgramFolderIsWritable())
        return ProgramFolderPath(QStringLiteral("data"));
    const QString folder = UserDataFolder() + QStringLiteral("/data");
    MakePrivateFolder(folder);
    return folder;
}

// Makes missing parents first, each open to its owner only; folders that already exist keep their
// permissions. The recursion ends at an existing folder or at the root, which is its own parent.
bool MakePrivateFolder(const QString& path) {
    const QString clean =
        QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
    if (QFileInfo(clean).isDir())
        return true;
    const QString parent = QFileInfo(clean).path();
    if (parent != clean && !MakePrivateFolder(parent))
        return false;
    // Another copy of the program may have made it meanwhile.
    return ::mkdir(QFile::encodeName(clean).constData(), 0700) == 0 || QFileInfo(clean).isDir();
}

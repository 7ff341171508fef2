// Fuzz target: any bytes as the bomber's "config.ini". The mask's folder is the program folder or
// lies inside it, links and ".." followed (the fuzz program folder holds a link out of it), or the
// mask is refused and nothing is read; the wildcard part holds no folder and matches a name as
// a plain "*" and "?" wildcard does, letter case ignored (checked on ASCII names).
#include "common/FileMask.h"
#include "common/ProgramFolder.h"
#include "common/TextUtils.h"
#include "games/BomberScene.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// The program folder: "bomber" with a town archive's name and a link leading out.
const QString& Root() {
    static QTemporaryDir dir;
    static const QString root = [] {
        const QString base = dir.path() + QStringLiteral("/prog");
        QDir().mkpath(base + QStringLiteral("/bomber/towns"));
        QFile(base + QStringLiteral("/bomber/m_port.zlb")).open(QIODevice::WriteOnly);
        QFile::link(dir.path(), base + QStringLiteral("/bomber/out"));
        return QFileInfo(base).canonicalFilePath();
    }();
    return root;
}

// The fuzz program folder for one input; the caller's (a test's) afterwards.
// (The fuzzer has no application object, so no folder of its own to return to.)
struct TFolderGuard {
    const bool Restore = QCoreApplication::instance() != nullptr;
    QString Saved = Restore ? ProgramFolder() : QString();
    explicit TFolderGuard(const QString& folder) { SetProgramFolder(folder); }
    ~TFolderGuard() {
        if (Restore)
            SetProgramFolder(Saved);
    }
};

bool Within(const QString& path, const QString& root) {
    return path == root || path.startsWith(root + QLatin1Char('/'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString& root = Root();
    const TFolderGuard guard(root);
    const std::vector<std::string> lines =
        SplitLines(std::string_view(reinterpret_cast<const char*>(data), size));
    const TBomberConfig config = ParseBomberConfig(lines);
    if (!config.Refusal.isEmpty()) {
        if (!config.Folder.isEmpty() || !config.Pattern.isEmpty())
            std::abort(); // a refused mask finds no archives
        return 0;
    }
    if (config.Pattern.isEmpty())
        return 0; // no mask: no towns
    if (config.Pattern.contains(QLatin1Char('/')) || config.Pattern.contains(QLatin1Char('\\')))
        std::abort();
    if (!InsideProgramFolder(config.Folder))
        std::abort();
    // Checked apart from the program's own rule: where the folder really is, when it exists.
    const QFileInfo folder(config.Folder);
    if (folder.exists() && !Within(folder.canonicalFilePath(), root))
        std::abort();
    // The default town's name against the wildcard, as the archives' names are matched.
    const QString& name = config.DefTown;
    const auto ascii = [](const QString& s) {
        return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() > 0 && c.unicode() < 128; });
    };
    if (ascii(name) && ascii(config.Pattern) && !name.contains(QLatin1Char('/')) &&
        !config.Pattern.contains(QLatin1Char('[')) && !config.Pattern.contains(QLatin1Char(']')) &&
        name.size() < 64 && config.Pattern.size() < 64) {
        // A run of "*" is one "*" to the matcher; to the regular expression it is ".*.*..." that
        // backtracks past its match limit and then fails to match at all.
        QString pattern = config.Pattern;
        while (pattern.contains(QLatin1String("**")))
            pattern.replace(QLatin1String("**"), QLatin1String("*"));
        const QRegularExpression reference(QRegularExpression::wildcardToRegularExpression(
                                               pattern, QRegularExpression::DefaultWildcardConversion),
                                           QRegularExpression::CaseInsensitiveOption);
        if (pattern.count(QLatin1Char('*')) <= 6 && reference.isValid() &&
            reference.match(name).hasMatch() != MatchesFileMask(name, config.Pattern))
            std::abort();
    }
    return 0;
}

#include "ProgramRun.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace {

bool CopyTree(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString rel = QDir(from).relativeFilePath(src);
        const QString dst = to + QLatin1Char('/') + rel;
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(dst))
                return false;
        } else {
            QDir().mkpath(QFileInfo(dst).path());
            if (!QFile::copy(src, dst))
                return false;
            QFile::setPermissions(dst, QFile::permissions(src));
        }
    }
    return true;
}

} // namespace

ProgramRun::ProgramRun() {
    const QString built = qEnvironmentVariable("TYPORIA_PROGRAM_DIR");
    Valid_ = Dir_.isValid() && !built.isEmpty() && CopyTree(built, Dir_.path());
    // A fresh installation: no settings from a developer's own runs.
    QFile::remove(File(QStringLiteral("typoria.ini")));
    QDir(File(QStringLiteral("data"))).removeRecursively();
    QDir().mkpath(File(QStringLiteral("data")));
}

ProgramRun::~ProgramRun() = default;

void ProgramRun::Start() {
    Process_ = std::make_unique<TProgramProcess>();
    Process_->Start(File(QStringLiteral("typoria")), {}, Dir_.path());
}

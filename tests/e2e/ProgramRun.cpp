/*
 * Prepares a temporary copy of the built program without settings or data, then runs that copy on
 * whatever the test has put there.
 */
#include "ProgramRun.h"

#include "support/FolderCopy.h"

#include <QDir>
#include <QFile>

ProgramRun::ProgramRun() {
    const QString built = qEnvironmentVariable("TYPORIA_PROGRAM_DIR");
    Valid_ = Dir_.isValid() && !built.isEmpty() && CopyFolder(built, Dir_.path());
    // A fresh installation: no settings from a developer's own runs.
    QFile::remove(File(QStringLiteral("typoria.ini")));
    QDir(File(QStringLiteral("data"))).removeRecursively();
    QDir().mkpath(File(QStringLiteral("data")));
}

ProgramRun::~ProgramRun() = default;

void ProgramRun::Start() {
    // The assignment destroys any earlier process object before the new one starts.
    Process_ = std::make_unique<TProgramProcess>();
    Process_->Start(File(QStringLiteral("typoria")), {}, Dir_.path());
}

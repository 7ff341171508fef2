#include "ProgramRun.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcessEnvironment>
#include <csignal>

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

ProgramRun::~ProgramRun() {
    if (Process_ && Process_->state() != QProcess::NotRunning) {
        Process_->kill();
        Process_->waitForFinished(5000);
    }
}

void ProgramRun::Start() {
    Process_ = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    Process_->setProcessEnvironment(env);
    Process_->setProcessChannelMode(QProcess::MergedChannels);
    Process_->setWorkingDirectory(Dir_.path());
    Process_->start(File(QStringLiteral("typoria")), {});
    Process_->waitForStarted(10000);
}

bool ProgramRun::StaysUp(int ms) {
    return Process_ && !Process_->waitForFinished(ms) && Process_->state() == QProcess::Running;
}

int ProgramRun::Terminate(int timeoutMs) {
    if (!Process_)
        return -1;
    if (Process_->state() == QProcess::Running)
        ::kill(static_cast<pid_t>(Process_->processId()), SIGTERM);
    if (!Process_->waitForFinished(timeoutMs))
        return -1;
    return Process_->exitStatus() == QProcess::NormalExit ? Process_->exitCode() : -1;
}

QString ProgramRun::Output() const {
    return Process_ ? QString::fromLocal8Bit(Process_->readAll()) : QString();
}

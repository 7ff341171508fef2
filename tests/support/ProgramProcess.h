// The real program as a process of its own, for whole-program tests: started headless (the
// offscreen platform) in a working folder with extra environment, ended with SIGTERM as a desktop
// session ends it; and a look into its SQLite database between or during runs.
//
// When the start is over is told by Qt's painting log, turned on in the program: a window is
// flushed to the screen only by a running event loop (the frame's first paint, or the error
// report's), so from then on the program waits for the user and a SIGTERM ends it the ordinary
// way. The log's lines are kept out of Output().
#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <csignal>
#include <string>

class TProgramProcess {
public:
    TProgramProcess() = default;
    TProgramProcess(const TProgramProcess&) = delete;
    TProgramProcess& operator=(const TProgramProcess&) = delete;
    ~TProgramProcess() {
        if (Process_.state() != QProcess::NotRunning) {
            Process_.kill();
            Process_.waitForFinished(5000);
        }
    }

    // Starts `program` with `args`; `environment` goes over this process's own.
    void Start(const QString& program, const QStringList& args, const QString& workingFolder,
               const QProcessEnvironment& environment = QProcessEnvironment()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.widgets.painting=true"));
        env.insert(environment);
        Process_.setProcessEnvironment(env);
        Process_.setProcessChannelMode(QProcess::MergedChannels);
        Process_.setWorkingDirectory(workingFolder);
        Process_.start(program, args);
        Process_.waitForStarted(10000);
    }
    // True when the program is still running after `ms` milliseconds.
    bool StaysUp(int ms) { return !Process_.waitForFinished(ms) && Process_.state() == QProcess::Running; }
    // True once the program's event loop has drawn a window, while it still runs; false when it
    // ended first or `timeoutMs` went by without one.
    bool WaitForWindow(int timeoutMs = 30000) {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            Take();
            if (Drawn_)
                return Process_.state() == QProcess::Running;
            const qint64 left = timeoutMs - waited.elapsed();
            if (Process_.state() != QProcess::Running || left <= 0)
                return false;
            Process_.waitForReadyRead(int(left));
        }
    }
    // Sends SIGTERM and waits for the end; the exit code, or -1 when it crashed or hung.
    int Terminate(int timeoutMs = 10000) {
        if (Process_.state() == QProcess::Running)
            ::kill(static_cast<pid_t>(Process_.processId()), SIGTERM);
        if (!Process_.waitForFinished(timeoutMs))
            return -1;
        return Process_.exitStatus() == QProcess::NormalExit ? Process_.exitCode() : -1;
    }
    // What the program has written since the last call, without the painting log.
    std::string Output() {
        Take();
        std::string out = QString::fromLocal8Bit(Kept_ + Line_).toStdString();
        Kept_.clear();
        Line_.clear();
        return out;
    }

private:
    // Moves what the program wrote into Kept_, line by line, leaving out the painting log and
    // noting its first flush.
    void Take() {
        Line_ += Process_.readAll();
        for (qsizetype end; (end = Line_.indexOf('\n')) >= 0;) {
            const QByteArray line = Line_.left(end + 1);
            Line_.remove(0, end + 1);
            if (line.startsWith("qt.widgets.painting: ")) {
                Drawn_ = Drawn_ || line.startsWith("qt.widgets.painting: Flushing ");
                continue;
            }
            Kept_ += line;
        }
    }

    QProcess Process_;
    QByteArray Kept_;
    QByteArray Line_;
    bool Drawn_ = false;
};

// The first column of every row `sql` (with `values` bound in order) gives in the database file
// `db`. The connection is closed again at once, so the program's locks are never held.
inline QStringList QueryDatabase(const QString& db, const QString& sql, const QVariantList& values = {}) {
    QStringList out;
    const QString name = QStringLiteral("test-peek");
    {
        QSqlDatabase con = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        con.setDatabaseName(db);
        if (con.open()) {
            QSqlQuery q(con);
            q.prepare(sql);
            for (const QVariant& v : values)
                q.addBindValue(v);
            if (q.exec())
                while (q.next())
                    out << q.value(0).toString();
            q.finish();
        }
        con.close();
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

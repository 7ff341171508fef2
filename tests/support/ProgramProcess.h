// The real program as a process of its own, for whole-program tests: started headless (the
// offscreen platform) in a working folder with extra environment, ended with SIGTERM as a desktop
// session ends it; and a look into its SQLite database between or during runs.
#pragma once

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
        env.insert(environment);
        Process_.setProcessEnvironment(env);
        Process_.setProcessChannelMode(QProcess::MergedChannels);
        Process_.setWorkingDirectory(workingFolder);
        Process_.start(program, args);
        Process_.waitForStarted(10000);
    }
    // True when the program is still running after `ms` milliseconds.
    bool StaysUp(int ms) { return !Process_.waitForFinished(ms) && Process_.state() == QProcess::Running; }
    // Sends SIGTERM and waits for the end; the exit code, or -1 when it crashed or hung.
    int Terminate(int timeoutMs = 10000) {
        if (Process_.state() == QProcess::Running)
            ::kill(static_cast<pid_t>(Process_.processId()), SIGTERM);
        if (!Process_.waitForFinished(timeoutMs))
            return -1;
        return Process_.exitStatus() == QProcess::NormalExit ? Process_.exitCode() : -1;
    }
    // What the program has written since the last call.
    std::string Output() { return QString::fromLocal8Bit(Process_.readAll()).toStdString(); }

private:
    QProcess Process_;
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

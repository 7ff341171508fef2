// A temporary program folder with its settings file and "data" folder, a data module on it, and a
// second workstation (store_peer) started as a real process on the same folder.
#pragma once

#include "common/OptionKeys.h"
#include "common/OptionsReg.h"
#include "common/ProgramFolder.h"
#include "common/translations.h"
#include "store/DataModule.h"
#include "support/FakeLockSleeper.h"
#include "support/RawSql.h"

#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

enum class TBackend { SQLite, PostgreSQL };

// The throw-away server that scripts/pg-cluster.sh starts around the test run, and a fresh database
// on it for each test.
class TTestServer {
public:
    static QString Host() { return qEnvironmentVariable("TYPORIA_PG_HOST"); }
    static int Port() { return qEnvironmentVariableIntValue("TYPORIA_PG_PORT"); }
    static QString User() { return qEnvironmentVariable("TYPORIA_PG_USER"); }
    static bool Available() { return !Host().isEmpty(); }
    // A developer without a server may leave the PostgreSQL cases out with TYPORIA_NO_PG=1;
    // otherwise a missing server fails them.
    static bool OptedOut() { return qEnvironmentVariable("TYPORIA_NO_PG") == QLatin1String("1"); }

    // Runs statements on the server's maintenance database as its superuser.
    static void Admin(const QStringList& statements) {
        const QString name = QStringLiteral("typoria_test_admin");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db.setHostName(Host());
            db.setPort(Port());
            db.setUserName(User());
            db.setDatabaseName(QStringLiteral("postgres"));
            if (!db.open())
                throw std::runtime_error(db.lastError().text().toStdString());
            for (const QString& sql : statements) {
                QSqlQuery q(db);
                if (!q.exec(sql))
                    throw std::runtime_error(
                        (sql + QStringLiteral(": ") + q.lastError().text()).toStdString());
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    static QString NewDatabase() {
        static std::atomic<int> serial{0};
        const QString name = QStringLiteral("typoria_t%1_%2").arg(::getpid()).arg(++serial);
        Admin({QStringLiteral("CREATE DATABASE %1").arg(name)});
        return name;
    }
    static void DropDatabase(const QString& name) {
        Admin({QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name)});
    }
    // A fast shutdown and start: every connection is cut, every commit kept.
    static bool Restart() {
        return QProcess::execute(qEnvironmentVariable("TYPORIA_PG_SCRIPT"), {QStringLiteral("restart")}) == 0;
    }
};

inline std::string BackendName(const ::testing::TestParamInfo<TBackend>& info) {
    return info.param == TBackend::SQLite ? "SQLite" : "PostgreSQL";
}

class TPeer {
public:
    // With `asNobody` the peer runs under the unprivileged account (the caller must be root).
    TPeer(const QString& programDir, const QStringList& args, bool asNobody = false) {
        Process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QStringList peerArgs = QStringList{programDir} + args;
        if (asNobody)
            Process_.start(QStringLiteral("setpriv"),
                           QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                       QStringLiteral("--clear-groups"), QStringLiteral(STORE_PEER_PATH)} +
                               peerArgs);
        else
            Process_.start(QStringLiteral(STORE_PEER_PATH), peerArgs);
        Process_.waitForStarted();
    }
    ~TPeer() {
        if (Process_.state() != QProcess::NotRunning) {
            Process_.kill();
            Process_.waitForFinished();
        }
    }
    // The next line the peer printed, or "" when it printed none within the time.
    QString ReadLine(int timeoutMs = 20000) {
        while (!Process_.canReadLine())
            if (!Process_.waitForReadyRead(timeoutMs))
                return QString();
        return QString::fromLocal8Bit(Process_.readLine()).trimmed();
    }
    void Kill() { // SIGKILL: nothing of the peer's own clean-up runs
        Process_.kill();
        Process_.waitForFinished();
    }
    // Tells a peer holding a lock until told to let go, and waits until it has.
    bool Release() {
        Process_.write("\n");
        Process_.waitForBytesWritten(20000);
        return ReadLine() == QStringLiteral("released");
    }
    int Finish() { // lets a logged-on peer log off and exit
        Process_.write("\n");
        Process_.closeWriteChannel();
        Process_.waitForFinished(20000);
        return Process_.exitCode();
    }

private:
    QProcess Process_;
};

class StoreFixture : public ::testing::Test {
protected:
    virtual TBackend Backend() const { return TBackend::SQLite; }
    bool OnServer() const { return Backend() == TBackend::PostgreSQL; }

    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        SetProgramFolder(Dir.path());
        ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("data")));
        Settings = std::make_unique<TPrgReg>(Dir.path() + QStringLiteral("/typoria.ini"));
        PrgReg = Settings.get();
        if (OnServer()) {
            if (!TTestServer::Available()) {
                if (TTestServer::OptedOut())
                    GTEST_SKIP() << "TYPORIA_NO_PG=1: the PostgreSQL cases are left out";
                FAIL() << "no PostgreSQL server: run the tests through ./test.sh (scripts/pg-cluster.sh "
                          "starts one), or set TYPORIA_NO_PG=1 to leave these cases out";
            }
            ASSERT_NO_THROW(Database = TTestServer::NewDatabase());
            UseServer(Database);
        }
    }
    // The settings of a classroom on the test server, as a teacher would write them.
    void UseServer(const QString& database, const QString& user = QString()) {
        Settings->Write(OptKeys::DBEngine, QStringLiteral("postgresql"));
        Settings->Write(OptKeys::DBHost, TTestServer::Host());
        Settings->Write(OptKeys::DBPort, TTestServer::Port());
        Settings->Write(OptKeys::DBName, database);
        Settings->Write(OptKeys::DBUser, user.isEmpty() ? TTestServer::User() : user);
    }
    // Whether the database has a table or an index of that name.
    bool HasTable(const QString& name) { return Count(Dm->Dialect().CountTable(), {name}) == 1; }
    bool HasIndex(const QString& name) {
        return Count(OnServer() ? QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE indexname = ?")
                                : QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' "
                                                 "AND name = ?"),
                     {name}) == 1;
    }
    // Runs a statement on a connection of its own, as another workstation would.
    void ExecElsewhere(const QString& sql) {
        const QString name = QStringLiteral("typoria_test_other");
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(
                OnServer() ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), name);
            if (OnServer()) {
                other.setHostName(TTestServer::Host());
                other.setPort(TTestServer::Port());
                other.setUserName(TTestServer::User());
                other.setDatabaseName(Database);
            } else {
                other.setDatabaseName(DataFolder() + QStringLiteral("/typoria.db"));
            }
            ASSERT_TRUE(other.open()) << other.lastError().text().toStdString();
            QSqlQuery q(other);
            ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
            other.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    void TearDown() override {
        Dm.reset();
        if (!Database.isEmpty()) {
            EXPECT_NO_THROW(TTestServer::DropDatabase(Database));
        }
        PrgReg = nullptr;
        Settings.reset();
        Translations = nullptr;
        SetProgramFolder(QString());
    }
    TDM& Open() {
        Dm = std::make_unique<TDM>(PrgReg);
        Dm->OpenDatabase();
        // A server waits for a row lock by itself, where the fake sleeper cannot reach: the tests'
        // connection gives up after a tenth of the program's wait (the outcome is the same).
        if (OnServer())
            TRawSql(*Dm).Write(QStringLiteral("SET lock_timeout = 150"));
        return *Dm;
    }
    void Reopen() {
        Dm.reset();
        Open();
    }
    int AddStudent(const QString& name, int group = -1) {
        TRecord r = TRawSql{*Dm}.Student().NewRecord();
        r.SetInteger(QStringLiteral("ID_GROUP"), group);
        r.SetText(QStringLiteral("NAME"), name);
        r.SetInteger(QStringLiteral("COURSE"), -1);
        r.SetText(QStringLiteral("SEX"), QStringLiteral("M"));
        return TRawSql{*Dm}.Student().Append(r).AsInteger(QStringLiteral("ID_STUDENT"));
    }
    int Count(const QString& sql, const std::vector<QVariant>& values = {}) {
        return TRawSql(*Dm).Select(sql, values).front().value(0).toInt();
    }
    QString DataFolder() const { return Dir.path() + QStringLiteral("/data"); }

    // Every lock wait of this process passes at once; the peers' locks are real.
    TFakeLockSleeper Sleeper;
    QTemporaryDir Dir;
    QString Database; // on the server
    std::unique_ptr<TPrgReg> Settings;
    std::unique_ptr<TDM> Dm;
};

// The same tests on a database folder and on a server.
class BothBackends : public StoreFixture, public ::testing::WithParamInterface<TBackend> {
protected:
    TBackend Backend() const override { return GetParam(); }
};

// A temporary program folder with its settings file and "data" folder, a data module on it, and a
// second workstation (store_peer) started as a real process on the same folder.
#pragma once

#include "common/OptionKeys.h"
#include "common/OptionsReg.h"
#include "common/ProgramFolder.h"
#include "common/translations.h"
#include "store/DataModule.h"
#include "support/RawSql.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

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
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        SetProgramFolder(Dir.path());
        ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("data")));
        Settings = std::make_unique<TPrgReg>(Dir.path() + QStringLiteral("/typoria.ini"));
        PrgReg = Settings.get();
    }
    void TearDown() override {
        Dm.reset();
        PrgReg = nullptr;
        Settings.reset();
        Translations = nullptr;
        SetProgramFolder(QString());
    }
    TDM& Open() {
        Dm = std::make_unique<TDM>();
        Dm->OpenDatabase();
        return *Dm;
    }
    void Reopen() {
        Dm.reset();
        Open();
    }
    int AddStudent(const QString& name, int group = -1) {
        TRecord r = Dm->TbStudent.NewRecord();
        r.SetInteger(QStringLiteral("ID_GROUP"), group);
        r.SetText(QStringLiteral("NAME"), name);
        r.SetInteger(QStringLiteral("COURSE"), -1);
        r.SetText(QStringLiteral("SEX"), QStringLiteral("M"));
        return Dm->TbStudent.Append(r).AsInteger(QStringLiteral("ID_STUDENT"));
    }
    int Count(const QString& sql, const std::vector<QVariant>& values = {}) {
        return TRawSql(*Dm).Select(sql, values).front().value(0).toInt();
    }
    QString DataFolder() const { return Dir.path() + QStringLiteral("/data"); }

    QTemporaryDir Dir;
    std::unique_ptr<TPrgReg> Settings;
    std::unique_ptr<TDM> Dm;
};

// Where an installation keeps its settings and database: the program folder when it may be
// written, else the user's XDG folders with the program folder's settings file as defaults.
#include "common/OptionKeys.h"
#include "common/OptionsReg.h"
#include "common/ProgramFolder.h"
#include "common/translations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Sets (or with no value unsets) an environment variable for the life of the object.
class TEnvGuard {
public:
    TEnvGuard(const char* name, std::optional<QByteArray> value) : Name_(name) {
        if (qEnvironmentVariableIsSet(name))
            Old_ = qgetenv(name);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~TEnvGuard() {
        if (Old_)
            qputenv(Name_, *Old_);
        else
            qunsetenv(Name_);
    }

private:
    const char* Name_;
    std::optional<QByteArray> Old_;
};

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int Mode(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

struct DataPlacesTest : ::testing::Test {
    QTemporaryDir program;
    QTemporaryDir user;
    std::optional<TEnvGuard> config, data;
    QString ConfigHome() const { return user.path() + QStringLiteral("/config"); }
    QString DataHome() const { return user.path() + QStringLiteral("/share"); }
    QString ProgramFile(const QString& name) const { return program.path() + QLatin1Char('/') + name; }
    void SetUp() override {
        ASSERT_TRUE(program.isValid() && user.isValid());
        config.emplace("XDG_CONFIG_HOME", ConfigHome().toLocal8Bit());
        data.emplace("XDG_DATA_HOME", DataHome().toLocal8Bit());
        SetProgramFolder(program.path());
    }
    void TearDown() override { SetProgramFolder(QString()); }
    void MarkInstalled() { WriteFile(ProgramFile(QLatin1String(kInstalledMarker)), "installed\n"); }
};

} // namespace

TEST_F(DataPlacesTest, AWritableProgramFolderKeepsEverything) {
    EXPECT_TRUE(ProgramFolderIsWritable());
    EXPECT_EQ(SettingsFileName(), ProgramFile(QStringLiteral("typoria.ini")));
    EXPECT_TRUE(SettingsDefaultsFileName().isEmpty());
    EXPECT_EQ(LocalDatabaseFolder(), ProgramFile(QStringLiteral("data")));
    EXPECT_FALSE(QFileInfo::exists(DataHome())); // nothing is made in the user's folders
}

TEST_F(DataPlacesTest, AnInstalledFolderLeavesSettingsAndDatabaseToTheUsersFolders) {
    MarkInstalled();
    EXPECT_FALSE(ProgramFolderIsWritable()); // though this user could write there
    EXPECT_EQ(SettingsFileName(), ConfigHome() + QStringLiteral("/typoria/typoria.ini"));
    EXPECT_EQ(SettingsDefaultsFileName(), ProgramFile(QStringLiteral("typoria.ini")));
    const QString db = LocalDatabaseFolder();
    EXPECT_EQ(db, DataHome() + QStringLiteral("/typoria/data"));
    // Made when missing, each new folder for its owner only.
    EXPECT_TRUE(QFileInfo(db).isDir());
    for (const QString& folder : {DataHome(), DataHome() + QStringLiteral("/typoria"), db})
        EXPECT_EQ(Mode(folder), 0700) << folder.toStdString();
}

// Variables unset, empty or relative are ignored for ~/.config and ~/.local/share.
TEST_F(DataPlacesTest, UserFoldersFallBackToTheHomeFolder) {
    const TEnvGuard home("HOME", user.path().toLocal8Bit());
    const struct {
        std::optional<QByteArray> Value;
        bool FromVariable;
    } cases[] = {{std::nullopt, false},
                 {QByteArray(), false},
                 {QByteArray("relative/cfg"), false},
                 {QByteArray("/abs/cfg"), true}};
    for (const auto& c : cases) {
        const TEnvGuard cfg("XDG_CONFIG_HOME", c.Value);
        const TEnvGuard dat("XDG_DATA_HOME", c.Value);
        const QString value = QString::fromLocal8Bit(c.Value.value_or("<unset>"));
        EXPECT_EQ(UserConfigFolder(), c.FromVariable ? QStringLiteral("/abs/cfg/typoria")
                                                     : user.path() + QStringLiteral("/.config/typoria"))
            << value.toStdString();
        EXPECT_EQ(UserDataFolder(), c.FromVariable ? QStringLiteral("/abs/cfg/typoria")
                                                   : user.path() + QStringLiteral("/.local/share/typoria"))
            << value.toStdString();
    }
}

// A folder without the marker that the user cannot write. Root writes anywhere, so as root the
// check runs in a child process that has become the user "nobody".
TEST_F(DataPlacesTest, AFolderTheUserCannotWriteIsNotWritten) {
    ASSERT_EQ(::chmod(QFile::encodeName(program.path()).constData(), 0555), 0);
    const bool root = ::geteuid() == 0;
    const passwd* nobody = root ? ::getpwnam("nobody") : nullptr;
    if (root) {
        ASSERT_NE(nobody, nullptr);
    }
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        if (root && (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0))
            ::_exit(3);
        const bool usersFolders = !ProgramFolderIsWritable() &&
                                  SettingsFileName() == ConfigHome() + QStringLiteral("/typoria/typoria.ini");
        ::_exit(usersFolders ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::chmod(QFile::encodeName(program.path()).constData(), 0700);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The program folder's settings file supplies what the user's file lacks and is never written;
// the user's folder is made on the first write.
TEST_F(DataPlacesTest, MachineWideDefaultsUnderTheUsersOwnFile) {
    MarkInstalled();
    const QByteArray machine = "[DbOptions]\nDBLocal=0\nDBPath=/srv/typoria\n[Options]\nMetronomSpeed=90\n";
    WriteFile(ProgramFile(QStringLiteral("typoria.ini")), machine);
    TPrgReg reg;
    EXPECT_EQ(reg.FileName(), ConfigHome() + QStringLiteral("/typoria/typoria.ini"));
    EXPECT_FALSE(reg.Read(OptKeys::DBLocal));
    EXPECT_EQ(reg.Read(OptKeys::DBPath), QStringLiteral("/srv/typoria"));
    EXPECT_EQ(reg.Read(OptKeys::MetronomSpeed), 90);
    EXPECT_EQ(reg.Read(OptKeys::ScrollStyle), 2); // in neither file: the key's default

    ASSERT_TRUE(reg.Write(OptKeys::MetronomSpeed, 150));
    ASSERT_TRUE(reg.Write(OptKeys::LastID_STUDENT, 7));
    EXPECT_EQ(reg.Read(OptKeys::MetronomSpeed), 150); // the user's value wins
    EXPECT_EQ(reg.Read(OptKeys::DBPath), QStringLiteral("/srv/typoria"));
    EXPECT_EQ(ReadFile(reg.FileName()), QByteArray("[Options]\nMetronomSpeed=150\nLastID_STUDENT=7\n"));
    EXPECT_EQ(ReadFile(ProgramFile(QStringLiteral("typoria.ini"))), machine);
    EXPECT_EQ(Mode(ConfigHome() + QStringLiteral("/typoria")), 0700);
}

// An unreadable defaults file is told by its own name, and the keys fall back to their defaults.
TEST_F(DataPlacesTest, ADefaultsFileThatCannotBeReadIsToldByName) {
    MarkInstalled();
    ASSERT_TRUE(QDir(program.path()).mkdir(QStringLiteral("typoria.ini"))); // not a regular file
    TTranslations table;
    table.LoadFromLines({QStringLiteral("SettingsNotRead=cannot read %s")});
    Translations = &table;
    TPrgReg reg;
    QStringList told;
    reg.SetNotifier([&told](const QString& message) { told << message; });
    EXPECT_EQ(reg.Read(OptKeys::DBPath), QStringLiteral("data"));
    Translations = nullptr;
    EXPECT_EQ(told, QStringList{QStringLiteral("cannot read ") + ProgramFile(QStringLiteral("typoria.ini"))});
}

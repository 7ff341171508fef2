// The installed program: this build installed into a temporary prefix (with a space in its name,
// as a user's folder may have), checked file by file, its desktop entry and metainfo validated,
// and the program started from the entry's Exec line with its program folder read-only.
#include "support/ProgramProcess.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QVariant>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString kId = QStringLiteral("org.typoria.Typoria");

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// Every regular file and link below `root`, relative to it.
QStringList FilesBelow(const QString& root) {
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    files.sort();
    return files;
}

struct TRun {
    int Code = -1;
    QString Output;
};

TRun RunTool(const QString& program, const QStringList& args, int timeoutMs = 60000) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    TRun r;
    if (p.waitForFinished(timeoutMs) && p.exitStatus() == QProcess::NormalExit)
        r.Code = p.exitCode();
    r.Output = QString::fromLocal8Bit(p.readAll());
    return r;
}

void SetWritable(const QString& root, bool writable) {
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    QStringList paths{root};
    while (it.hasNext())
        paths << it.next();
    for (const QString& path : paths) {
        if (QFileInfo(path).isSymLink())
            continue;
        QFile::Permissions p = QFile::permissions(path);
        const QFile::Permissions write =
            QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther;
        QFile::setPermissions(path, writable ? (p | QFile::WriteOwner | QFile::WriteUser) : (p & ~write));
    }
}

// One user of the installed program: his own home and XDG folders.
struct TUser {
    QTemporaryDir Home;
    QString Config() const { return Home.path() + QStringLiteral("/config/typoria"); }
    QString Data() const { return Home.path() + QStringLiteral("/share/typoria/data"); }
};

// The installed program started as the desktop starts it: the Exec line of the entry through the
// shell (whose double quotes follow the entry's quoting rules).
class TProgram : public TProgramProcess {
public:
    TProgram(const QString& exec, const TUser& user) {
        QProcessEnvironment env;
        env.insert(QStringLiteral("HOME"), user.Home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), user.Home.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), user.Home.path() + QStringLiteral("/share"));
        Start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exec ") + exec},
              user.Home.path(), env);
    }
    // True when `ready` holds within 30 s and the program has drawn its window (past its
    // start-up, which a SIGTERM would cut short with exit code 1) and still runs.
    bool WaitFor(const std::function<bool()>& ready) {
        for (int i = 0; i < 1500; ++i) {
            if (ready())
                return WaitForWindow();
            if (!StaysUp(20))
                return false;
        }
        return false;
    }
    // SIGTERM ends the program the ordinary way.
    int Terminate() { return TProgramProcess::Terminate(15000); }
};

class InstallTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Root = std::make_unique<QTemporaryDir>();
        Prefix = Root->path() + QStringLiteral("/my prefix");
        QProcess install;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DESTDIR"));
        install.setProcessEnvironment(env);
        install.setProcessChannelMode(QProcess::MergedChannels);
        // Every case installs in a process of its own, side by side with the others.
        install.start(QStringLiteral(TYPORIA_CMAKE_COMMAND),
                      {QStringLiteral("--install"), QStringLiteral(TYPORIA_BUILD_DIR),
                       QStringLiteral("--prefix"), Prefix});
        Installed = install.waitForFinished(300000) && install.exitStatus() == QProcess::NormalExit &&
                    install.exitCode() == 0;
        InstallLog = QString::fromLocal8Bit(install.readAll());
        // Installed as a package is: nobody but the package manager writes there.
        SetWritable(ProgramFolder(), false);
    }
    static void TearDownTestSuite() {
        SetWritable(Prefix, true);
        Root.reset();
    }
    void SetUp() override { ASSERT_TRUE(Installed) << InstallLog.toStdString(); }

    static QString ProgramFolder() { return Prefix + QStringLiteral("/lib/typoria"); }
    static QString Entry() {
        return Prefix + QStringLiteral("/share/applications/") + kId + QStringLiteral(".desktop");
    }
    // The Exec value with the entry's string escapes undone.
    static QString Exec() {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^Exec=(.*)$"), QRegularExpression::MultilineOption)
                .match(QString::fromUtf8(ReadFile(Entry())));
        QString exec = m.captured(1);
        exec.replace(QLatin1String("\\\\"), QLatin1String("\\"));
        exec.replace(QLatin1String("%%"), QLatin1String("%"));
        return exec;
    }

    static std::unique_ptr<QTemporaryDir> Root;
    static QString Prefix;
    static bool Installed;
    static QString InstallLog;
};

std::unique_ptr<QTemporaryDir> InstallTest::Root;
QString InstallTest::Prefix;
bool InstallTest::Installed = false;
QString InstallTest::InstallLog;

// The machine-wide defaults file, there for one test and removed again.
class TMachineDefaults {
public:
    TMachineDefaults(const QString& folder, const QByteArray& text)
        : File_(folder + QStringLiteral("/typoria.ini")) {
        SetWritable(folder, true);
        WriteFile(File_, text);
        SetWritable(folder, false);
    }
    ~TMachineDefaults() {
        const QString folder = QFileInfo(File_).path();
        SetWritable(folder, true);
        QFile::remove(File_);
        SetWritable(folder, false);
    }

private:
    QString File_;
};

} // namespace

TEST_F(InstallTest, PutsTheProgramFolderLauncherEntryMetainfoAndIconsInPlace) {
    // Nothing but these: no tests, benchmarks or build tools.
    const QRegularExpression allowed(
        QStringLiteral(
            "^(lib/typoria/.+|bin/typoria|share/applications/%1\\.desktop|share/metainfo/%1\\.metainfo\\.xml|"
            "share/icons/hicolor/(48x48|128x128|256x256)/apps/%1\\.png|share/icons/hicolor/scalable/apps/"
            "%1\\.svg)$")
            .arg(QRegularExpression::escape(kId)));
    const QStringList installed = FilesBelow(Prefix);
    for (const QString& file : installed)
        EXPECT_TRUE(allowed.match(file).hasMatch()) << file.toStdString();
    EXPECT_EQ(installed.filter(QRegularExpression(QStringLiteral("^(bin|share)/"))).size(), 7);

    // Every file of the built program folder, without what a run of it leaves there.
    const QStringList program = FilesBelow(ProgramFolder());
    const QString built = qEnvironmentVariable("TYPORIA_PROGRAM_DIR");
    QStringList expected =
        FilesBelow(built).filter(QRegularExpression(QStringLiteral("^(?!typoria\\.ini$|data/)")));
    expected << QStringLiteral("installed.txt");
    expected.sort();
    EXPECT_EQ(program, expected);
    ASSERT_TRUE(program.contains(QStringLiteral("interface.zlb")));
    // Both programs of the folder can still be run (a plain copy of the folder would make them 0644).
    for (const char* name : {"typoria", "typoria-migrate"})
        EXPECT_TRUE(QFileInfo(ProgramFolder() + QLatin1Char('/') + QLatin1String(name)).isExecutable())
            << name;

    // The command is a link to the executable, which loads its library from its own folder.
    const QFileInfo launcher(Prefix + QStringLiteral("/bin/typoria"));
    EXPECT_TRUE(launcher.isSymLink());
    EXPECT_EQ(launcher.canonicalFilePath(),
              QFileInfo(ProgramFolder() + QStringLiteral("/typoria")).canonicalFilePath());
    // So does the built one, and neither looks in the current folder (an empty run path entry).
    for (const QString& folder : {ProgramFolder(), built}) {
        const TRun elf =
            RunTool(QStringLiteral("readelf"), {QStringLiteral("-d"), folder + QStringLiteral("/typoria")});
        ASSERT_EQ(elf.Code, 0) << elf.Output.toStdString();
        EXPECT_TRUE(elf.Output.contains(QStringLiteral("runpath: [$ORIGIN]"))) << elf.Output.toStdString();
    }

    // The icon at each size, and the SVG drawn as the largest PNG is.
    for (int size : {48, 128, 256}) {
        const QImage png(
            QStringLiteral("%1/share/icons/hicolor/%2x%2/apps/%3.png").arg(Prefix).arg(size).arg(kId));
        EXPECT_EQ(png.size(), QSize(size, size)) << size;
    }
    const QImage png = QImage(QStringLiteral("%1/share/icons/hicolor/256x256/apps/%2.png").arg(Prefix, kId))
                           .convertToFormat(QImage::Format_ARGB32);
    const QImage svg = QImage(QStringLiteral("%1/share/icons/hicolor/scalable/apps/%2.svg").arg(Prefix, kId))
                           .convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(svg.size(), png.size());
    qint64 difference = 0;
    for (int y = 0; y < png.height(); ++y)
        for (int x = 0; x < png.width(); ++x) {
            const QRgb a = png.pixel(x, y), b = svg.pixel(x, y);
            difference += qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b)) +
                          qAbs(qAlpha(a) - qAlpha(b));
        }
    EXPECT_LT(double(difference) / (256.0 * 256.0 * 4.0), 1.0); // only edge smoothing may differ
}

TEST_F(InstallTest, DesktopEntryAndMetainfoValidate) {
    const TRun entry = RunTool(QStringLiteral("desktop-file-validate"), {Entry()});
    EXPECT_EQ(entry.Code, 0) << entry.Output.toStdString();
    EXPECT_TRUE(entry.Output.trimmed().isEmpty()) << entry.Output.toStdString(); // no warnings either
    const TRun meta =
        RunTool(QStringLiteral("appstreamcli"),
                {QStringLiteral("validate"), QStringLiteral("--strict"), QStringLiteral("--no-net"),
                 Prefix + QStringLiteral("/share/metainfo/") + kId + QStringLiteral(".metainfo.xml")});
    EXPECT_EQ(meta.Code, 0) << meta.Output.toStdString();
    // The entry starts the installed command, its path quoted for the space in it.
    EXPECT_EQ(Exec(), QLatin1Char('"') + Prefix + QStringLiteral("/bin/typoria\""));
}

TEST_F(InstallTest, AReadOnlyInstallKeepsSettingsAndDatabaseInTheUsersFolders) {
    const QStringList before = FilesBelow(ProgramFolder());
    TUser user;
    TProgram program(Exec(), user);
    const QString db = user.Data() + QStringLiteral("/typoria.db");
    ASSERT_TRUE(program.WaitFor([&] { return QFile::exists(db); })) << program.Output();
    EXPECT_EQ(program.Terminate(), 0) << program.Output();
    EXPECT_EQ(FilesBelow(ProgramFolder()), before);

    // A student logged on: at the end the program stores him, in the user's settings file.
    QueryDatabase(db, QStringLiteral("INSERT INTO \"student\" (\"ID_GROUP\", \"NAME\", \"COURSE\", \"SEX\") "
                                     "VALUES (-1, 'Ala', -1, 'W')"));
    const QStringList ids = QueryDatabase(db, QStringLiteral("SELECT \"ID_STUDENT\" FROM \"student\""));
    ASSERT_EQ(ids.size(), 1);
    QDir().mkpath(user.Config());
    WriteFile(
        user.Config() + QStringLiteral("/typoria.ini"),
        QStringLiteral("[Options]\nShowLogonAtStartup=0\nLastID_STUDENT=%1\n").arg(ids.front()).toUtf8());
    TProgram again(Exec(), user);
    ASSERT_TRUE(again.WaitFor([&] {
        return !QueryDatabase(
                    db, QStringLiteral("SELECT \"ID_SESSION\" FROM \"SESSIONS\" WHERE \"ID_STUDENT\" = ?"),
                    {ids.front().toInt()})
                    .isEmpty();
    })) << again.Output();
    EXPECT_EQ(again.Terminate(), 0) << again.Output();
    EXPECT_TRUE(ReadFile(user.Config() + QStringLiteral("/typoria.ini")).contains("LastID_GROUP=-1"));
    EXPECT_EQ(FilesBelow(ProgramFolder()), before);
}

// An administrator's typoria.ini in the program folder reaches every user's program: here the
// logon of the last student without the students window, then a classroom's shared database.
TEST_F(InstallTest, MachineWideDefaultsReachTheProgramAndAreNeverWritten) {
    TUser user;
    const QString db = user.Data() + QStringLiteral("/typoria.db");
    {
        TProgram first(Exec(), user);
        ASSERT_TRUE(first.WaitFor([&] { return QFile::exists(db); })) << first.Output();
        EXPECT_EQ(first.Terminate(), 0) << first.Output();
    }
    QueryDatabase(db, QStringLiteral("INSERT INTO \"student\" (\"ID_GROUP\", \"NAME\", \"COURSE\", \"SEX\") "
                                     "VALUES (-1, 'Ola', -1, 'W')"));
    const QStringList ids = QueryDatabase(db, QStringLiteral("SELECT \"ID_STUDENT\" FROM \"student\""));
    ASSERT_EQ(ids.size(), 1);
    {
        const QByteArray machine =
            QStringLiteral("[Options]\nShowLogonAtStartup=0\nLastID_STUDENT=%1\nLastID_GROUP=-1\n")
                .arg(ids.front())
                .toUtf8();
        const TMachineDefaults defaults(ProgramFolder(), machine);
        TProgram program(Exec(), user);
        ASSERT_TRUE(program.WaitFor([&] {
            return !QueryDatabase(
                        db,
                        QStringLiteral("SELECT \"ID_SESSION\" FROM \"SESSIONS\" WHERE \"ID_STUDENT\" = ?"),
                        {ids.front().toInt()})
                        .isEmpty();
        })) << program.Output();
        EXPECT_EQ(program.Terminate(), 0) << program.Output();
        // The program's own write at the end went to the user's file only.
        EXPECT_EQ(ReadFile(ProgramFolder() + QStringLiteral("/typoria.ini")), machine);
        EXPECT_TRUE(ReadFile(user.Config() + QStringLiteral("/typoria.ini"))
                        .contains(QStringLiteral("LastID_STUDENT=%1").arg(ids.front()).toUtf8()));
    }

    QTemporaryDir shared;
    TUser pupil;
    const TMachineDefaults classroom(ProgramFolder(),
                                     "[DbOptions]\nDBLocal=0\nDBPath=" + shared.path().toUtf8() + "\n");
    TProgram program(Exec(), pupil);
    ASSERT_TRUE(program.WaitFor([&] { return QFile::exists(shared.filePath(QStringLiteral("typoria.db"))); }))
        << program.Output();
    EXPECT_EQ(program.Terminate(), 0) << program.Output();
    EXPECT_FALSE(QFile::exists(pupil.Data() + QStringLiteral("/typoria.db")));
}

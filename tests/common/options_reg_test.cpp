/*
 * Checks how TPrgReg reads typed options from an INI file and writes them back, with real files in
 * temporary folders. Most tests put raw bytes on disk, read them through the OptKeys constants,
 * then write and compare either the value read back or the whole file byte for byte. The rules
 * they hold in place are that bad or out-of-range text gives the key's default, that a write
 * changes nothing but its own line, and that a file which could not be read is not written.
 * Failures reach the user through the notifier, once per object. The last tests cover colour
 * conversion and replay stored fuzzing inputs.
 */
#include "common/OptionKeys.h"
#include "common/OptionsReg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The folder starts empty: file() is only a path until WriteRaw or a TPrgReg write creates the
// file.
struct OptionsRegTest : ::testing::Test {
    QTemporaryDir dir;
    QString file() const { return dir.path() + QStringLiteral("/typoria.ini"); }
    // Replaces the whole file with exact bytes, going round TPrgReg so that a test controls
    // encoding and line ends. The local QFile closes on return, which flushes the bytes before
    // anything reads them.
    void WriteRaw(const QByteArray& text) {
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
};

} // namespace

TEST_F(OptionsRegTest, FreshInstallationReadsDefaultsAndFirstWriteCreatesTheFile) {
    TPrgReg reg(file());
    EXPECT_TRUE(reg.Read(OptKeys::UseBackspace));
    EXPECT_FALSE(reg.Read(OptKeys::WaitForCorrect));
    EXPECT_EQ(reg.Read(OptKeys::ScrollStyle), 2);
    EXPECT_EQ(reg.Read(OptKeys::CorColor), 8388608);
    EXPECT_EQ(reg.Read(OptKeys::LessonFont), QStringLiteral("Courier New"));
    EXPECT_EQ(reg.Read(OptKeys::LastID_STUDENT), -1);
    EXPECT_EQ(reg.Read(OptKeys::DBPath), QStringLiteral("data"));
    // Reading alone must not create the file.
    EXPECT_FALSE(QFile::exists(file()));

    reg.Write(OptKeys::Metronom, true);
    ASSERT_TRUE(QFile::exists(file()));
    EXPECT_TRUE(reg.Read(OptKeys::Metronom));
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Only the key that was written is stored, with true as 1; the defaults read earlier are not
    // copied into the file.
    EXPECT_EQ(f.readAll(), QByteArray("[Options]\nMetronom=1\n"));
}

TEST_F(OptionsRegTest, IntegerAndBooleanTexts) {
    WriteRaw("[Options]\nScrollStyle=abc\nEndLineMode=$3\nKeyboard= 4 \nUseBackspace=2\nSoundOn=0\n"
             "MetronomSpeed=99999999999\nLastID_GROUP=-12\nBcgColor=$00FFEEDD\nAutopause=\n");
    TPrgReg reg(file());
    EXPECT_EQ(reg.Read(OptKeys::ScrollStyle), 2); // not a number: default
    EXPECT_EQ(reg.Read(OptKeys::EndLineMode), 3); // "$" marks hexadecimal
    EXPECT_EQ(reg.Read(OptKeys::Keyboard), 4);
    EXPECT_TRUE(reg.Read(OptKeys::UseBackspace)); // any value but 0 is true
    EXPECT_FALSE(reg.Read(OptKeys::SoundOn));
    EXPECT_EQ(reg.Read(OptKeys::MetronomSpeed), 120); // out of int32 range: default
    EXPECT_EQ(reg.Read(OptKeys::LastID_GROUP), -1);   // below -1: default
    EXPECT_EQ(reg.Read(OptKeys::BcgColor), 0x00FFEEDD);
    // An empty value is not a number either, so the default of 5 applies.
    EXPECT_EQ(reg.Read(OptKeys::Autopause), 5);
}

TEST_F(OptionsRegTest, ValuesRoundTripExactly) {
    TPrgReg reg(file());
    // Texts that an INI reader could split, trim, unquote or take for a comment, a section or an
    // escape. The position in this array gives the key, K0 to K9.
    const QString values[] = {
        QStringLiteral("a,b,c"),
        QStringLiteral("x;y ; z"),
        QStringLiteral("\\\\server\\share\\typoria"),
        QStringLiteral("key=value=more"),
        QString::fromUtf8("Zażółć gęślą jaźń"),
        QStringLiteral("  padded  "),
        QStringLiteral("\"quoted\""),
        QStringLiteral("[not a section]"),
        QString(),
        QStringLiteral("#hash"),
    };
    int i = 0;
    // Everything is written before anything is read back, so a write that damaged an earlier line
    // would show.
    for (const QString& v : values)
        reg.WriteString(QStringLiteral("Options"), QStringLiteral("K%1").arg(i++), v);
    reg.Write(OptKeys::DBPath, values[2]);
    i = 0;
    // The fallback "default" tells a stored empty text (K8) from a missing key: K8 must come back
    // empty.
    for (const QString& v : values)
        EXPECT_EQ(reg.ReadString(QStringLiteral("Options"), QStringLiteral("K%1").arg(i++),
                                 QStringLiteral("default")),
                  v);
    EXPECT_EQ(reg.Read(OptKeys::DBPath), values[2]);
}

TEST_F(OptionsRegTest, WritesReplaceInPlaceAndKeepOtherSections) {
    WriteRaw("; installed by the "
             "administrator\n[DbOptions]\nDBLocal=0\nDBPath=/srv/typoria\n\n[Options]\nLessonFont=Arial\n");
    TPrgReg reg(file());
    EXPECT_FALSE(reg.Read(OptKeys::DBLocal));
    reg.Write(OptKeys::LessonFont, QStringLiteral("DejaVu Sans Mono"));
    reg.Write(OptKeys::LessonFontSize, 14);
    // Section and key are found whatever their case, and the file keeps its own spelling: "dbpath"
    // changes the line DBPath= and adds no second one.
    reg.WriteString(QStringLiteral("dboptions"), QStringLiteral("dbpath"), QStringLiteral("/mnt/share"));
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(),
              QByteArray("; installed by the administrator\n[DbOptions]\nDBLocal=0\nDBPath=/mnt/share\n\n"
                         "[Options]\nLessonFont=DejaVu Sans Mono\nLessonFontSize=14\n"));
}

TEST_F(OptionsRegTest, EveryCallReadsTheFileAfresh) {
    // Two objects on one file: a value cached in either would miss the other's write, or the raw
    // rewrite below.
    TPrgReg reg(file());
    TPrgReg other(file());
    other.Write(OptKeys::Keyboard, 3);
    EXPECT_EQ(reg.Read(OptKeys::Keyboard), 3);
    WriteRaw("[Options]\nKeyboard=5\n");
    EXPECT_EQ(reg.Read(OptKeys::Keyboard), 5);
}

TEST_F(OptionsRegTest, UnsavedWritesAreToldOnceAndTheProgramGoesOn) {
    // The parent folders do not exist, so every write here fails.
    TPrgReg reg(dir.path() + QStringLiteral("/missing/folder/typoria.ini"));
    QStringList told;
    EXPECT_FALSE(reg.Write(OptKeys::Metronom, true)); // before the notifier: kept for it
    reg.SetNotifier([&](const QString& m) { told << m; });
    EXPECT_FALSE(reg.Write(OptKeys::MetronomSpeed, 100));
    EXPECT_FALSE(reg.Write(OptKeys::LessonFont, QStringLiteral("Arial")));
    ASSERT_EQ(told.size(), 1);
    // With no message table loaded, the text starts with the message's key.
    EXPECT_TRUE(told[0].startsWith(QStringLiteral("SettingsNotSaved"))) << told[0].toStdString();
    // A failed write is not remembered in memory either; reading still gives the default.
    EXPECT_FALSE(reg.Read(OptKeys::Metronom));
}

TEST_F(OptionsRegTest, NumbersOutsideTheirRangeReadAsDefaults) {
    struct Case {
        const TIntKey& key;
        const char* text;
        int expected;
    };
    // Rows with a bad number show that it is replaced by the default and not moved to the nearest
    // limit. For ErrColor, $1000000 is one above the largest colour 0xFFFFFF and gives 255, not
    // 16777215. For Autopause, 2000000000 fits an int but is beyond the key's range, so it gives
    // 5.
    const Case cases[] = {
        {OptKeys::TmpColor, "-1", 0},
        {OptKeys::TmpColor, "16777215", 16777215},
        {OptKeys::BcgColor, "16777216", 16777215},
        {OptKeys::ErrColor, "$1000000", 255},
        {OptKeys::Autopause, "-1", 5},
        {OptKeys::Autopause, "0", 5},
        {OptKeys::Autopause, "1", 1},
        {OptKeys::Autopause, "2000000000", 5},
        {OptKeys::ScrollStyle, "0", 2},
        {OptKeys::ScrollStyle, "3", 3},
        {OptKeys::EndLineMode, "4", 1},
        {OptKeys::LessonFontSize, "7", 10},
        {OptKeys::LessonFontSize, "24", 24},
        {OptKeys::SoundMachineType, "3", 3}, // any value but 1 is the electronic typewriter
        {OptKeys::Keyboard, "-1", -1},
        {OptKeys::Keyboard, "-2", 0},
        {OptKeys::LastID_STUDENT, "-5", -1},
        {OptKeys::LastID_STUDENT, "17", 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key.Name) + "=" + c.text);
        WriteRaw(QByteArray("[Options]\n") + c.key.Name + "=" + c.text + "\n");
        EXPECT_EQ(TPrgReg(file()).Read(c.key), c.expected);
    }
}

TEST_F(OptionsRegTest, LineEndsOfEveryKindAreRead) {
    // CR alone, CR LF, and a mixture; the first text also ends without a line end, and its last
    // key must still be read.
    for (const char* text :
         {"[Options]\rScrollStyle=3\rKeyboard=4", "[Options]\r\nScrollStyle=3\r\nKeyboard=4\r\n",
          "[Options]\nScrollStyle=3\r\nKeyboard=4\r"}) {
        SCOPED_TRACE(text);
        WriteRaw(text);
        TPrgReg reg(file());
        EXPECT_EQ(reg.Read(OptKeys::ScrollStyle), 3);
        EXPECT_EQ(reg.Read(OptKeys::Keyboard), 4);
    }
    // A write into a CR-only file keeps its line ends.
    WriteRaw("[Options]\rScrollStyle=3");
    TPrgReg reg(file());
    ASSERT_TRUE(reg.Write(OptKeys::EndLineMode, 2));
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The last line had no line end, so it first gets a CR; without that the new key would run on
    // into ScrollStyle's value.
    EXPECT_EQ(f.readAll(), QByteArray("[Options]\rScrollStyle=3\rEndLineMode=2\r"));
}

// In the bytes below, the letters c and d after an escape are written \x63 and \x64, because C++
// would otherwise take them as further hexadecimal digits of that escape.
TEST_F(OptionsRegTest, Cp1250FileKeepsEveryUntouchedByte) {
    // cp1250: a Polish comment, a Polish key, CR LF and LF mixed, no line end at the very end.
    const QByteArray before("; Ustawienia pracowni \xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF\r\n"
                            "[Options]\r\n"
                            "Zaj\xEA\x63ia=\xA3\xF3\x64\x9F\n"
                            "LessonFont=Arial\r\n"
                            "\r\n"
                            "[DbOptions]\r\n"
                            "DBPath=\\\\serwer\\typoria\\dane \xB9");
    WriteRaw(before);
    TPrgReg reg(file());
    // Read as cp1250, not as broken UTF-8.
    EXPECT_EQ(reg.ReadString("Options", QString::fromUtf8("Zajęcia"), {}), QString::fromUtf8("Łódź"));
    EXPECT_EQ(reg.Read(OptKeys::DBPath), QString::fromUtf8("\\\\serwer\\typoria\\dane ą"));
    ASSERT_TRUE(reg.Write(OptKeys::LessonFont, QString::fromUtf8("Żółta")));
    ASSERT_TRUE(reg.Write(OptKeys::LessonFontSize, 12));
    ASSERT_TRUE(reg.Write(OptKeys::LastID_GROUP, 3));
    ASSERT_TRUE(reg.WriteString("DbOptions", "DBLocal", "0")); // after the last line, which has no line end
    // Built from the original bytes, so any other changed byte fails the comparison. New keys
    // follow the last key of their section, before the blank line, and end in CR LF although one
    // line of the file ends in LF alone.
    QByteArray expected = before;
    expected.replace("LessonFont=Arial\r\n",
                     "LessonFont=\xAF\xF3\xB3ta\r\nLessonFontSize=12\r\nLastID_GROUP=3\r\n");
    // The first CR LF closes the old last line and the second ends the new one.
    expected += "\r\nDBLocal=0\r\n";
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), expected);
    EXPECT_EQ(reg.Read(OptKeys::LessonFont), QString::fromUtf8("Żółta"));
    // A value cp1250 cannot hold turns the file into UTF-8 with the same text.
    ASSERT_TRUE(reg.Write(OptKeys::LessonFont, QString::fromUtf8("Шрифт")));
    EXPECT_EQ(reg.Read(OptKeys::LessonFont), QString::fromUtf8("Шрифт"));
    // These two values were cp1250 bytes until now, so they read correctly only if the whole file
    // was converted and not just the changed line.
    EXPECT_EQ(reg.ReadString("Options", QString::fromUtf8("Zajęcia"), {}), QString::fromUtf8("Łódź"));
    EXPECT_EQ(reg.Read(OptKeys::DBPath), QString::fromUtf8("\\\\serwer\\typoria\\dane ą"));
}

TEST_F(OptionsRegTest, HostileSettingsFilesGiveDefaultsAndOneMessage) {
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        const char* message; // key the message starts with
        bool keptAfterWrite; // a write must not replace what was not read
    };
    const Case cases[] = {
        {"fifo", [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0644), 0); },
         "SettingsNotRead", true},
        {"device", [](const QString& p) { ASSERT_TRUE(QFile::link("/dev/zero", p)); }, "SettingsNotRead",
         true},
        {"folder", [](const QString& p) { ASSERT_TRUE(QDir().mkdir(p)); }, "SettingsNotRead", true},
        {"oversized",
         [](const QString& p) {
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("[Options]\nScrollStyle=3\n");
             // The padding alone is as long as the limit, so the lines before it push the file
             // over. Those lines hold a valid ScrollStyle=3: reading 2 below proves that the start
             // of an oversized file is not used.
             f.write(QByteArray(TPrgReg::kMaxFileBytes, ';'));
         },
         "SettingsTooLarge", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir d;
        const QString path = d.filePath("typoria.ini");
        c.make(path);
        const QFileInfo before(path);
        TPrgReg reg(path);
        QStringList told;
        reg.SetNotifier([&](const QString& m) { told << m; });
        EXPECT_EQ(reg.Read(OptKeys::ScrollStyle), 2);
        EXPECT_EQ(reg.Read(OptKeys::LessonFont), QStringLiteral("Courier New"));
        EXPECT_FALSE(reg.Write(OptKeys::ScrollStyle, 1));
        // Two reads and a write have failed by now, yet there is one message.
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told[0].startsWith(QLatin1String(c.message))) << told[0].toStdString();
        const QFileInfo after(path);
        EXPECT_EQ(after.isSymLink(), before.isSymLink());
        EXPECT_EQ(after.size(), before.size());
    }
}

TEST(Colours, BgrConversion) {
    EXPECT_EQ(BgrToRgb(255), qRgb(255, 0, 0));     // red
    // 8388608 is 0x800000: the high byte is blue, 0x80 = 128, and the low byte is red.
    EXPECT_EQ(BgrToRgb(8388608), qRgb(0, 0, 128)); // navy
    // qRgb also sets an opaque alpha byte, which must not appear in the result.
    EXPECT_EQ(RgbToBgr(qRgb(0x11, 0x22, 0x33)), 0x332211);
}

// Settings files kept from fuzzing: every number reads within its key's range or as its default,
// and a value written reads back exactly.
TEST(OptionsRegFuzzCorpus, Replays) {
    const QDir corpus(QStringLiteral(TYPORIA_FUZZ_CORPUS_SETTINGS));
    const QFileInfoList files = corpus.entryInfoList(QDir::Files);
    // Without this an empty folder would skip the loop and pass with nothing checked.
    ASSERT_FALSE(files.isEmpty());
    const TIntKey keys[] = {OptKeys::ScrollStyle, OptKeys::EndLineMode,    OptKeys::Keyboard,
                            OptKeys::BcgColor,    OptKeys::TmpColor,       OptKeys::ErrColor,
                            OptKeys::CorColor,    OptKeys::LessonFontSize, OptKeys::SoundMachineType,
                            OptKeys::Autopause,   OptKeys::LastID_STUDENT, OptKeys::LastID_GROUP};
    for (const QFileInfo& input : files) {
        SCOPED_TRACE(input.fileName().toStdString());
        QTemporaryDir dir;
        const QString path = dir.filePath("typoria.ini");
        // Works on a copy, because the write below would otherwise alter the stored input.
        ASSERT_TRUE(QFile::copy(input.filePath(), path));
        // QFile::copy carries permissions over, so a read-only input would give a copy that cannot
        // be written.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        TPrgReg reg(path);
        for (const TIntKey& key : keys) {
            const int v = reg.Read(key);
            EXPECT_TRUE(v == key.Default || (v >= key.Min && v <= key.Max)) << key.Name << "=" << v;
        }
        const QString value = QString::fromUtf8("wartość; z \\ i = oraz ,");
        // Some inputs may make the write fail, which is allowed; once it reports success, the
        // value must read back exactly.
        if (reg.WriteString("Options", "FuzzKey", value)) {
            EXPECT_EQ(reg.ReadString("Options", "FuzzKey", {}), value);
        }
    }
}

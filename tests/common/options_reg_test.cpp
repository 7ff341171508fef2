#include "common/OptionKeys.h"
#include "common/OptionsReg.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct OptionsRegTest : ::testing::Test {
    QTemporaryDir dir;
    QString file() const { return dir.path() + QStringLiteral("/typoria.ini"); }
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
    EXPECT_FALSE(QFile::exists(file()));

    reg.Write(OptKeys::Metronom, true);
    ASSERT_TRUE(QFile::exists(file()));
    EXPECT_TRUE(reg.Read(OptKeys::Metronom));
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[Options]\nMetronom=1\n"));
}

TEST_F(OptionsRegTest, IntegerAndBooleanTexts) {
    WriteRaw("[Options]\nScrollStyle=abc\nEndLineMode=$3\nKeyboard= 4 \nUseBackspace=2\nSoundOn=0\n"
             "MetronomSpeed=99999999999\nLastID_GROUP=-12\nBcgColor=$00FFEEDD\nAutopause=\n");
    TPrgReg reg(file());
    EXPECT_EQ(reg.Read(OptKeys::ScrollStyle), 2);      // not a number: default
    EXPECT_EQ(reg.Read(OptKeys::EndLineMode), 3);      // "$" marks hexadecimal
    EXPECT_EQ(reg.Read(OptKeys::Keyboard), 4);
    EXPECT_TRUE(reg.Read(OptKeys::UseBackspace));      // any value but 0 is true
    EXPECT_FALSE(reg.Read(OptKeys::SoundOn));
    EXPECT_EQ(reg.Read(OptKeys::MetronomSpeed), 120);  // out of int32 range: default
    EXPECT_EQ(reg.Read(OptKeys::LastID_GROUP), -12);
    EXPECT_EQ(reg.Read(OptKeys::BcgColor), 0x00FFEEDD);
    EXPECT_EQ(reg.Read(OptKeys::Autopause), 5);
}

TEST_F(OptionsRegTest, ValuesRoundTripExactly) {
    TPrgReg reg(file());
    const QString values[] = {
        QStringLiteral("a,b,c"), QStringLiteral("x;y ; z"), QStringLiteral("\\\\server\\share\\typoria"),
        QStringLiteral("key=value=more"), QString::fromUtf8("Zażółć gęślą jaźń"), QStringLiteral("  padded  "),
        QStringLiteral("\"quoted\""), QStringLiteral("[not a section]"), QString(), QStringLiteral("#hash"),
    };
    int i = 0;
    for (const QString& v : values)
        reg.WriteString(QStringLiteral("Options"), QStringLiteral("K%1").arg(i++), v);
    reg.Write(OptKeys::DBPath, values[2]);
    i = 0;
    for (const QString& v : values)
        EXPECT_EQ(reg.ReadString(QStringLiteral("Options"), QStringLiteral("K%1").arg(i++), QStringLiteral("default")), v);
    EXPECT_EQ(reg.Read(OptKeys::DBPath), values[2]);
}

TEST_F(OptionsRegTest, WritesReplaceInPlaceAndKeepOtherSections) {
    WriteRaw("; installed by the administrator\n[DbOptions]\nDBLocal=0\nDBPath=/srv/typoria\n\n[Options]\nLessonFont=Arial\n");
    TPrgReg reg(file());
    EXPECT_FALSE(reg.Read(OptKeys::DBLocal));
    reg.Write(OptKeys::LessonFont, QStringLiteral("DejaVu Sans Mono"));
    reg.Write(OptKeys::LessonFontSize, 14);
    reg.WriteString(QStringLiteral("dboptions"), QStringLiteral("dbpath"), QStringLiteral("/mnt/share"));
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("; installed by the administrator\n[DbOptions]\nDBLocal=0\nDBPath=/mnt/share\n\n"
                                      "[Options]\nLessonFont=DejaVu Sans Mono\nLessonFontSize=14\n"));
}

TEST_F(OptionsRegTest, EveryCallReadsTheFileAfresh) {
    TPrgReg reg(file());
    TPrgReg other(file());
    other.Write(OptKeys::Keyboard, 3);
    EXPECT_EQ(reg.Read(OptKeys::Keyboard), 3);
    WriteRaw("[Options]\nKeyboard=5\n");
    EXPECT_EQ(reg.Read(OptKeys::Keyboard), 5);
}

TEST_F(OptionsRegTest, UnwritableFolderThrows) {
    TPrgReg reg(dir.path() + QStringLiteral("/missing/folder/typoria.ini"));
    EXPECT_THROW(reg.Write(OptKeys::Metronom, true), ESettingsError);
}

TEST(Colours, BgrConversion) {
    EXPECT_EQ(BgrToRgb(255), qRgb(255, 0, 0));           // red
    EXPECT_EQ(BgrToRgb(8388608), qRgb(0, 0, 128));       // navy
    EXPECT_EQ(RgbToBgr(qRgb(0x11, 0x22, 0x33)), 0x332211);
}

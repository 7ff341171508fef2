// The gallery configuration: levels and parameters from gallery.xml, the theme list from the
// archives the mask finds, and the errors of a document that lacks what the game needs.
#include "GalleryFixture.h"
#include "common/ProgramFolder.h"
#include "games/GalleryConfig.h"
#include "support/FuzzReplay.h"

#include <QDir>
#include <QFile>
#include <stdexcept>
#include <sys/stat.h>

using namespace gallerytest;

namespace {

// Feeds TGalleryConfig documents through SetText or from disk through Load, then queries the
// result with Param, DefLevel, Levels and LoadThemes. SetText accepts a document that lacks nodes,
// and the error comes only when the missing part is asked for. This text serves three of the tests
// and writes its two levels in two forms, one with attributes and one with child elements, so both
// must read alike. Load and LoadThemes find their files through the program folder, so those tests
// set it first. The last tests check how the lines of a titles member are filtered.
const char* const kConfig = R"(<?xml version="1.0"?>
<Gallery>
  <Params>
    <ThemeMask Value="themes\*.zlb"/>
    <TitlesFile Value="titles.txt"/>
    <DefTheme Value="b.zlb"/>
    <DefLevel Value="1"/>
  </Params>
  <Levels>
    <Level Name="łatwy" MaxTimePerChar="1500" ColCnt="4" RowCnt="3" GameTime="0" WordsCnt="60"/>
    <Level><Name>trudny</Name><MaxTimePerChar>400</MaxTimePerChar><ColCnt>12</ColCnt><RowCnt>9</RowCnt>
      <GameTime>0</GameTime><WordsCnt>200</WordsCnt></Level>
  </Levels>
</Gallery>)";

class GalleryConfigTest : public ::testing::Test {
protected:
    // The program folder outlives a single test, so it is cleared here, before the temporary
    // directory it may point to is removed.
    void TearDown() override { SetProgramFolder(QString()); }
    QTemporaryDir Dir;
    TGalleryConfig Config;
};

TEST_F(GalleryConfigTest, LevelsAndParametersComeFromTheDocument) {
    Config.SetText(kConfig);
    EXPECT_EQ(Config.Param("TitlesFile"), "titles.txt");
    EXPECT_EQ(Config.DefLevel(), 1);
    const auto levels = Config.Levels();
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[0].Name, "łatwy");
    EXPECT_EQ(levels[0].MaxTimePerChar, 1500);
    EXPECT_EQ(levels[0].ColCnt, 4);
    EXPECT_EQ(levels[0].RowCnt, 3);
    EXPECT_EQ(levels[0].WordsCnt, 60);
    EXPECT_EQ(levels[1].Name, "trudny");
    EXPECT_EQ(levels[1].ColCnt, 12);
}

TEST_F(GalleryConfigTest, MissingNodesAreErrorsAndBadNumbersMarkTheirLevel) {
    // A level without its number nodes makes the whole Levels call throw, unlike a node that is
    // there but holds a bad value.
    Config.SetText("<?xml version=\"1.0\"?><Gallery><Params/><Levels><L Name=\"x\"/></Levels></Gallery>\n");
    EXPECT_THROW(Config.Param("ThemeMask"), EGalleryConfigError);
    EXPECT_THROW(Config.Levels(), EGalleryConfigError);
    // Three levels around the limits: "fast" is no number, 5001 words is one too many, and 5000 is
    // just allowed. The largest int as a time per letter is no fault in itself. The elements are
    // called L, so a level is not recognised by its element name.
    Config.SetText("<?xml version=\"1.0\"?><Gallery><Levels><L Name=\"x\" MaxTimePerChar=\"fast\" "
                   "ColCnt=\"1\" RowCnt=\"1\" "
                   "GameTime=\"0\" WordsCnt=\"1\"/><L Name=\"y\" MaxTimePerChar=\"2147483647\" "
                   "ColCnt=\"1\" RowCnt=\"1\" GameTime=\"0\" WordsCnt=\"5001\"/><L Name=\"z\" "
                   "MaxTimePerChar=\"1\" ColCnt=\"1\" RowCnt=\"1\" GameTime=\"0\" WordsCnt=\"5000\"/>"
                   "</Levels></Gallery>\n");
    // A bad value marks only its own level.
    const std::vector<TGalleryLevel> levels = Config.Levels();
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_EQ(levels[0].Fault, "Node \"MaxTimePerChar\" does not contain a valid integer");
    // Only the message's key is looked for, so the rest of the text may change.
    EXPECT_NE(levels[1].Fault.find("GalleryTooManyWords"), std::string::npos) << levels[1].Fault;
    EXPECT_EQ(levels[2].Fault, "");
    EXPECT_EQ(levels[2].WordsCnt, MaxGalleryWords);
    Config.SetText("<?xml version=\"1.0\"?><Other/>\n");
    EXPECT_THROW(Config.Levels(), EGalleryConfigError);
}

TEST_F(GalleryConfigTest, LoadReadsARegularFileAndRefusesAHugeFileOrAFifo) {
    SetProgramFolder(Dir.path() + "/");
    ASSERT_TRUE(QDir(Dir.path()).mkdir("gallery"));
    const QString path = Dir.path() + "/gallery/gallery.xml";
    {
        // The inner block closes the file, which flushes it to disk before Load reads it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kConfig);
        f.write("\n");
    }
    ASSERT_NO_THROW(Config.Load());
    EXPECT_EQ(Config.Param("TitlesFile"), "titles.txt");
    {
        QFile f(path); // still a valid document, but 2 MB of it
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(kConfig);
        // 2 << 20 is 2097152 spaces. White space after the root element is well-formed XML, so the
        // size alone is the reason for the refusal.
        f.write(QByteArray(2 << 20, ' '));
    }
    EXPECT_THROW(Config.Load(), std::runtime_error);
    ASSERT_TRUE(QFile::remove(path));
    // mkfifo fails if the name exists, hence the removal above. Opening a FIFO for reading waits
    // for a writer, and there is none here, so a Load that opened it would hang the test.
    ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    EXPECT_THROW(Config.Load(), std::runtime_error); // refused before any open could block
}

TEST_F(GalleryConfigTest, ThemesAreTheReadableArchivesOfTheMask) {
    ASSERT_TRUE(QDir(Dir.path()).mkpath("themes"));
    WriteArchive(Dir.filePath("themes/a.zlb"), {{"titles.txt", "#ThemeName=Pierwszy\r\nx.bmp=X\r\n"}});
    // The key is in lower case here and in mixed case in a.zlb; both must give the theme its name.
    WriteArchive(Dir.filePath("themes/b.zlb"), {{"titles.txt", "#themename=Drugi\r\n"}});
    QFile broken(Dir.filePath("themes/c.zlb"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not an archive");
    // Closing writes out the buffered bytes, so LoadThemes meets a file with real content that is
    // not an archive.
    broken.close();
    // A good archive under an extension the mask does not match, so only the mask can keep it out.
    WriteArchive(Dir.filePath("themes/d.txt"), {{"titles.txt", "#ThemeName=Nie\r\n"}});
    // The mask in kConfig is relative and uses a backslash, yet it has to find the files under
    // this folder.
    SetProgramFolder(Dir.path() + "/");
    Config.SetText(kConfig);
    Config.LoadThemes();
    ASSERT_TRUE(Config.ThemesLoaded());
    const auto& themes = Config.Themes();
    // Of the four files, c.zlb is skipped as unreadable without an error for the others, and d.txt
    // is never matched.
    ASSERT_EQ(themes.size(), 2u);
    EXPECT_EQ(themes[0].ThemeName, "Pierwszy");
    EXPECT_FALSE(themes[0].IsDefault);
    EXPECT_EQ(themes[1].ThemeName, "Drugi");
    // DefTheme names b.zlb, so the flag follows the archive's file name and not the theme's name
    // or its place in the list.
    EXPECT_TRUE(themes[1].IsDefault);
    EXPECT_EQ(QString::fromStdString(themes[0].ArchivePath), Dir.filePath("themes/a.zlb"));
}

TEST(PaintingEntries, OnlyLinesWithAnEqualsSignThatAreNoComments) {
    // An entry is kept whole: "b.jpg=B=c" keeps its second sign, while "# c=d" is dropped in spite
    // of having one.
    EXPECT_EQ(PaintingEntries({"#ThemeName=x", "", "# c=d", "a.bmp=A", "no sign", "b.jpg=B=c"}),
              (std::vector<std::string>{"a.bmp=A", "b.jpg=B=c"}));
}

} // namespace

TYPORIA_FUZZ_ENTRY(ReplayGalleryTitles);

// The inputs kept from fuzzing a theme's titles member (the shipped one, empty titles, extra "=",
// several theme names) keep the reader's rules.
TEST(GalleryTitles, InputsKeptFromFuzzingKeepTheReadersRules) {
    ReplayFuzzCorpus(QString::fromUtf8(TYPORIA_FUZZ_CORPUS_GALLERY_TITLES), ReplayGalleryTitles);
}

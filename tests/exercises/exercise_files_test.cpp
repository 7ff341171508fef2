// Exercise folders as the chooser lists them: order, titles, preview pages, hidden files, errors;
// and the shipped exercise folders.
#include "common/FileMask.h"
#include "common/ProgramFolder.h"
#include "common/TextUtils.h"
#include "exercises/ExerciseFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Gives each test its own temporary program folder holding an empty courses/full, so the masks,
// which are relative to the program folder, find only what the test writes.
class ExerciseFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("courses/full")));
        SetProgramFolder(Dir.path());
    }
    // The program folder setting outlives the fixture, so it is reset before `Dir` is destroyed
    // and its folder deleted.
    void TearDown() override { SetProgramFolder(QString()); }

    // Returns the full path for comparison with a listed FilePath. EXPECT is used because ASSERT
    // cannot return from a function that has a result. A plain literal becomes a QByteArray only
    // up to its first NUL, so texts with NUL bytes are passed with an explicit length.
    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = Dir.path() + QStringLiteral("/courses/full/") + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    std::vector<TItem> List(const char* mask = kStandardExercisesMask) {
        // The list starts with a leftover entry, so every test that uses this helper also checks
        // that the listing replaces old contents instead of appending to them.
        std::vector<TItem> list{TItem{QStringLiteral("stale"), "stale", ""}};
        ListExerciseFolder(QString::fromLatin1(mask), list);
        return list;
    }

    QTemporaryDir Dir;
};

} // namespace

TEST_F(ExerciseFolderTest, EmptyOrMissingFolderGivesEmptyList) {
    EXPECT_TRUE(List().empty());
    // SetUp creates only courses/full, so this mask names a folder that does not exist; that gives
    // an empty list, not an error.
    EXPECT_TRUE(List("courses\\texts\\mt_*.txt").empty());
}

TEST_F(ExerciseFolderTest, SortedByUpperCaseNameWithRealPaths) {
    // The files are written out of order and in mixed case. Sorting by raw bytes would put both
    // "L_" names ahead of the "l_" ones and give First, Fifth, Second, Third.
    const QString second = Write(QStringLiteral("l_02.txt"), "#title=Second\r\nabc\r\n");
    const QString first = Write(QStringLiteral("L_01.TXT"), "#title=First\nabc\n");
    Write(QStringLiteral("l_03.txt"), "#title=Third\n");
    Write(QStringLiteral("x_01.txt"), "#title=Other mask\n");
    Write(QStringLiteral("l_04.htm"), "#title=Other extension\n");
    const QString upperMask = Write(QStringLiteral("L_05.Txt"), "#title=Fifth\n");
    // A directory whose name fits the mask must not become an entry.
    QDir(Dir.path()).mkpath(QStringLiteral("courses/full/l_dir.txt"));

    const std::vector<TItem> list = List();
    std::vector<std::string> titles;
    for (const TItem& item : list)
        titles.push_back(item.Title);
    EXPECT_EQ(titles, (std::vector<std::string>{"First", "Second", "Third", "Fifth"}));
    ASSERT_EQ(list.size(), 4u);
    // Every path names the file as it exists, so it opens on a case-sensitive file system.
    EXPECT_EQ(list[0].FilePath, first);
    EXPECT_EQ(list[1].FilePath, second);
    EXPECT_EQ(list[3].FilePath, upperMask);
    for (const TItem& item : list)
        EXPECT_TRUE(QFileInfo(item.FilePath).isFile()) << item.FilePath.toStdString();
}

TEST_F(ExerciseFolderTest, HiddenAndReadOnlyFilesAreListed) {
    // "*" also stands for a leading dot, and "." sorts before "A", so the hidden file comes first.
    Write(QStringLiteral(".b.txt"), "#title=Hidden\n");
    const QString readOnly = Write(QStringLiteral("c.txt"), "#title=Read-only\n");
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner);
    Write(QStringLiteral("a.txt"), "#title=Plain\n");
    std::vector<std::string> titles;
    for (const TItem& item : List("courses\\full\\*.txt"))
        titles.push_back(item.Title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Hidden", "Plain", "Read-only"}));
}

TEST_F(ExerciseFolderTest, TitleAndPreviewFollowTheMarkerRule) {
    struct Case {
        const char* name;
        QByteArray text;
        std::string title, html;
    };
    // The expected values are cp1250 bytes. The literals are split after \xB9 because a hex escape
    // takes every hex digit that follows, and "d" is one. In l_02 the blank before "=" keeps the
    // first line from being a marker, and the first real marker wins over the later one. The 14 in
    // l_06 counts the bytes past the NUL.
    const Case cases[] = {
        {"l_01.txt",
         "#TITLE=Rz\xB9"
         "d\r\n#htmlinfo=help\\a.htm\r\nasdf\r\n",
         "Rz\xB9"
         "d",
         "help\\a.htm"},
        {"l_02.txt", "#title =x\n#title=Real\n#title=Later\n", "Real", ""},
        {"l_03.txt", "#title=\nasdf\n", "L_03.TXT", ""},                  // empty value: the name
        {"l_04.txt", "asdf\n", "L_04.TXT", ""},                           // no marker: the name
        {"l_05.txt", "#title= two blanks  \n", " two blanks  ", ""},      // untrimmed
        {"l_06.txt", QByteArray("asdf\0#title=b\n", 14), "L_06.TXT", ""}, // binary: listed by name
        {"l_07.txt", "", "L_07.TXT", ""},
    };
    for (const Case& c : cases)
        Write(QString::fromLatin1(c.name), c.text);
    const std::vector<TItem> list = List();
    // The rows stand in the order of their file names, so entry i belongs to row i; the sizes must
    // agree before the loop indexes both.
    ASSERT_EQ(list.size(), std::size(cases));
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].Title, cases[i].title) << cases[i].name;
        EXPECT_EQ(list[i].HTMLInfo, cases[i].html) << cases[i].name;
    }
}

TEST_F(ExerciseFolderTest, UnreadableFileStopsTheListingAfterEarlierEntries) {
    Write(QStringLiteral("l_01.txt"), "#title=One\n");
    // A link to nothing is listed (it matches the mask) but cannot be opened, even by root.
    ASSERT_TRUE(QFile::link(Dir.path() + QStringLiteral("/gone.txt"),
                            Dir.path() + QStringLiteral("/courses/full/l_02.txt")));
    Write(QStringLiteral("l_03.txt"), "#title=Three\n");

    std::vector<TItem> list;
    try {
        ListExerciseFolder(QString::fromLatin1(kStandardExercisesMask), list);
        FAIL() << "no error for an unreadable file";
    } catch (const EExerciseFileError& e) {
        EXPECT_NE(std::string(e.what()).find("l_02.txt"), std::string::npos) << e.what();
    }
    // The entry read before the failure stays in the caller's list, and l_03.txt, which sorts
    // after the broken link, is never added.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Title, "One");
}

TEST_F(ExerciseFolderTest, SpecialEntriesAreSkippedAndMarkersDecodedLikeTheText) {
    const QString folder = Dir.path() + QStringLiteral("/courses/full/");
    // Opening a FIFO for reading blocks until a writer appears, and /dev/zero never ends, so the
    // listing has to pass over both without reading them.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "l_01.txt").constData(), 0644), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), folder + "l_02.txt"));
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("l_03.txt")));
    // A UTF-8 byte order mark comes first, so the marker values are converted to cp1250: C5 BB, C3
    // B3, C5 82 become AF, F3, B3, and C5 BC in the page name becomes BF.
    Write(QStringLiteral("l_04.txt"),
          "\xEF\xBB\xBF#title=\xC5\xBB\xC3\xB3\xC5\x82w\n#HTMLInfo=help\\\xC5\xBC.htm\nabc\n");
    // UTF-16 little-endian with its byte order mark: 20 bytes are 10 units, and the title is the
    // single unit 0x015A, which is 8C in cp1250.
    Write(QStringLiteral("l_05.txt"), QByteArray("\xFF\xFE#\0t\0i\0t\0l\0e\0=\0\x5A\x01\n\0", 20));
    // A long file is not read whole for its markers.
    Write(QStringLiteral("l_06.txt"), "#title=Long\n" + QByteArray(8 * 1024 * 1024, 'a'));
    // The PNG header contains NUL bytes, so the file counts as binary and is listed under its
    // upper-case name.
    Write(QStringLiteral("l_07.txt"), QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16));

    const std::vector<TItem> list = List();
    std::vector<std::string> titles;
    for (const TItem& item : list)
        titles.push_back(item.Title);
    // Four titles for seven names: the FIFO, the device link and the directory leave no entry and
    // raise no error.
    EXPECT_EQ(titles, (std::vector<std::string>{"\xAF\xF3\xB3w", "\x8C", "Long", "L_07.TXT"}));
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].HTMLInfo, "help\\\xBF.htm");
}

// The folders that ship with the program: enough entries, every one titled, every text the
// student types is there, and every preview page exists.
TEST(ShippedExercises, FoldersHoldTitledExercisesWithTheirPages) {
    const QString program = qEnvironmentVariable("TYPORIA_PROGRAM_DIR");
    ASSERT_FALSE(program.isEmpty());
    SetProgramFolder(program);
    struct Folder {
        const char* mask;
        size_t atLeast;
        bool previews;
    };
    const Folder folders[] = {{kStandardExercisesMask, 12, false},
                              {kTextsMask, 5, true},
                              {kPoemsMask, 5, true},
                              {kFingerDrillsMask, 6, false}};
    for (const Folder& f : folders) {
        std::vector<TItem> list;
        ListExerciseFolder(QString::fromLatin1(f.mask), list);
        EXPECT_GE(list.size(), f.atLeast) << f.mask;
        for (const TItem& item : list) {
            const std::string name = QFileInfo(item.FilePath).fileName().toStdString();
            // A file without a title marker is listed under its upper-case file name, so a title
            // equal to that name means the marker is absent or empty.
            EXPECT_NE(item.Title, QFileInfo(item.FilePath).fileName().toUpper().toStdString())
                << name << " has no title";
            QFile file(item.FilePath);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
            const QByteArray bytes = file.readAll();
            int typed = 0;
            // Counts the lines a student would type: marker lines starting with "#", empty lines
            // and single characters are left out.
            for (const std::string& line : SplitLines(std::string_view(bytes.constData(), bytes.size())))
                if (line.size() > 1 && line[0] != '#')
                    ++typed;
            EXPECT_GE(typed, 2) << name;
            if (f.previews) {
                ASSERT_FALSE(item.HTMLInfo.empty()) << name;
                // The page is given relative to the program folder, so it is resolved there before
                // the check.
                EXPECT_TRUE(QFileInfo(ProgramFolderPath(QString::fromStdString(item.HTMLInfo))).isFile())
                    << name << " -> " << item.HTMLInfo;
            }
        }
    }
    SetProgramFolder(QString());
}

TEST(FileMaskTest, WildcardsAndLetterCase) {
    // Each row is a full match of name against mask. For "l_a.txt.txt", letting "*" stand for "a"
    // leaves a second ".txt" over, so the matcher must go back and let it stand for "a.txt".
    // U+1F600 takes two QChars, yet one "?" has to cover it.
    const struct {
        const char* Name;
        const char* Mask;
        bool Matches;
    } cases[] = {
        {"l_01.txt", "l_*.txt", true},
        {"L_01.TXT", "l_*.txt", true},
        {"l_.txt", "l_*.txt", true},        // "*" may stand for nothing
        {"l_01.txt.bak", "l_*.txt", false}, // the mask is anchored at both ends
        {"xl_01.txt", "l_*.txt", false},
        {"l_a.txt.txt", "l_*.txt", true}, // a "*" retries past a first false end
        {"pm_ąę.txt", "PM_*.TXT", true},
        {"Łódź.txt", "łÓDŹ.txt", true}, // Polish letters ignore case as well
        {"l_1.txt", "l_?.txt", true},
        {"l_12.txt", "l_?.txt", false},
        {"l_\U0001F600.txt", "l_?.txt", true}, // "?" is one character, a surrogate pair included
        {"l_[1].txt", "l_[1].txt", true},      // brackets are plain characters
        {"l_1.txt", "l_[1].txt", false},
        {"anything", "*", true},
        {"", "*", true},
        {"", "?", false},
        {"a", "", false},
        {"abc", "a**c", true},
    };
    // The names hold Polish letters and an emoji as UTF-8, so both strings are decoded with
    // fromUtf8; fromLatin1 would turn each byte into a character of its own.
    for (const auto& c : cases)
        EXPECT_EQ(MatchesFileMask(QString::fromUtf8(c.Name), QString::fromUtf8(c.Mask)), c.Matches)
            << c.Name << " against " << c.Mask;
}

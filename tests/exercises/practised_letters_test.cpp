// The practised and suggested letters read from a real database.
#include "common/ProgramFolder.h"
#include "exercises/PractisedLetters.h"
#include "store/DataModule.h"
#include "support/RawSql.h"
#include "support/StudentDatabase.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

class PractisedLettersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        SetProgramFolder(Dir.path());
        Db.OpenEmpty(Dir.path());
    }
    void TearDown() override {
        Db.Close();
        SetProgramFolder(QString());
    }
    void AddKey(int student, int practice, int key, double cpm, double acc) {
        TRawSql(*Dm).Write(
            QStringLiteral("INSERT INTO \"netstat\" (\"ID_STUDENT\", \"ID_PRACTICE\", \"KEY\", \"KEY_NAME\", "
                           "\"CNT\", \"CPM\", \"ACC\") VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {student, practice, key, QStringLiteral("k"), 10, cpm, acc});
    }

    QTemporaryDir Dir;
    TStudentDatabase Db;
    std::unique_ptr<TDM>& Dm = Db.Dm;
};

TEST_F(PractisedLettersTest, NoStatisticsGiveNoLetters) {
    AddKey(2, 5, 'a', 100, 90); // another student's profile
    const TPractisedLetters letters = LoadPractisedLetters(*Dm, 1);
    EXPECT_EQ(letters.Practised, "");
    EXPECT_EQ(letters.Suggested, "");
}

TEST_F(PractisedLettersTest, WeakestKeysOfTheLatestProfileFirst) {
    // an older profile is ignored
    AddKey(1, 3, 'z', 10, 10);
    // the latest one: by accuracy, then speed; Enter and blank never count
    AddKey(1, 7, 'a', 200, 99);
    AddKey(1, 7, 'k', 150, 80);
    AddKey(1, 7, 13, 10, 1);
    AddKey(1, 7, 32, 10, 2);
    AddKey(1, 7, 'j', 100, 80);
    AddKey(1, 7, 0xB3, 300, 70); // "ł"
    AddKey(1, 7, 'f', 100, 95);
    AddKey(1, 7, 0x100 + 's', 100, 97); // only the low byte names the character
    const TPractisedLetters letters = LoadPractisedLetters(*Dm, 1);
    EXPECT_EQ(letters.Practised, "\xB3jkfsa");
    EXPECT_EQ(letters.Suggested, "\xB3jkf");
}

TEST_F(PractisedLettersTest, LettersAreKeysADrillCanUse) {
    // Weakest first: Tab, a capital, Polish capitals, control characters and the end-of-line mark.
    AddKey(1, 2, 9, 100, 10);    // Tab: skipped
    AddKey(1, 2, 'K', 100, 20);  // the key of 'k'
    AddKey(1, 2, 0xA5, 100, 30); // "Ą": the key of "ą"
    AddKey(1, 2, 1, 100, 35);    // a control character: skipped
    AddKey(1, 2, 0x8C, 100, 40); // "Ś": the key of "ś"
    AddKey(1, 2, 182, 100, 45);  // the end-of-line mark: skipped
    AddKey(1, 2, 'k', 100, 50);  // the same key again: already taken at its weakest place
    AddKey(1, 2, 0xB9, 100, 55); // "ą" likewise
    AddKey(1, 2, 127, 100, 57);  // DEL: skipped
    AddKey(1, 2, 'e', 100, 60);
    AddKey(1, 2, 'R', 100, 70);
    const TPractisedLetters letters = LoadPractisedLetters(*Dm, 1);
    EXPECT_EQ(letters.Practised, "k\xB9\x9C"
                                 "er");
    EXPECT_EQ(letters.Suggested, "k\xB9\x9C"
                                 "e");
}

TEST_F(PractisedLettersTest, OnlyEnterAndBlankShowTheHomeRow) {
    AddKey(1, 4, 13, 100, 50);
    AddKey(1, 4, 32, 100, 60);
    const TPractisedLetters letters = LoadPractisedLetters(*Dm, 1);
    EXPECT_EQ(letters.Practised, "");
    EXPECT_EQ(ChooserLetters(letters).Practised, "asdfjkl;");
    EXPECT_EQ(ChooserLetters(letters).Suggested, "asdfjkl;");
}

TEST_F(PractisedLettersTest, ThreePractisedKeysGiveAShortAllowedSet) {
    AddKey(1, 1, 'a', 100, 50);
    AddKey(1, 1, 's', 100, 60);
    AddKey(1, 1, 'd', 100, 70);
    TLetterSetSettings s;
    s.PractisedLetters = ChooserLetters(LoadPractisedLetters(*Dm, 1)).Practised;
    EXPECT_EQ(BuildLetterSets(s).Allowed, "asd"); // the game chooser refuses fewer than four
}

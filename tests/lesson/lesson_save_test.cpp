// The end of a lesson session saved: the record the session hands over goes into a real database,
// and without a data module nothing is saved.
#include "LessonSessionFixture.h"
#include "common/ProgramFolder.h"
#include "stats/ExerciseSave.h"
#include "support/RawSql.h"
#include "support/StudentDatabase.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST_F(LessonSessionTest, WithoutADataModuleNothingIsSaved) {
    ASSERT_TRUE(Logic.Prepare());
    for (unsigned char c : std::string("abcdef")) {
        Fake.Advance(200);
        Logic.TypeKey(c);
    }
    Logic.TypeKey(kEnter);
    ASSERT_TRUE(Last.Finished);
    EXPECT_FALSE(SaveFinished(Session.Finish(), nullptr).has_value()); // no data module: nothing to save
    EXPECT_EQ(Session.RunState(), TRunState::Paused);
    EXPECT_EQ(Session.Stats(), nullptr);
}

TEST_F(LessonSessionTest, EndSavesTheExerciseDatedByTheProgramClock) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SetProgramFolder(dir.path());
    TStudentDatabase db;
    db.Open(dir.path(), QStringLiteral("Ala"), QStringLiteral("W"));
    struct TClose {
        TStudentDatabase& Db;
        ~TClose() {
            Db.Close();
            SetProgramFolder(QString());
        }
    } close{db};
    ASSERT_TRUE(db.LoggedOn);

    ASSERT_TRUE(Logic.Prepare());
    for (unsigned char c : std::string("abcdef")) {
        Fake.Advance(200);
        Logic.TypeKey(c);
    }
    Fake.SetNow(QDateTime(QDate(2031, 12, 31), QTime(23, 59, 58, 250)));
    Logic.TypeKey(kEnter);
    ASSERT_TRUE(Last.Finished);
    const std::optional<TSaveOutcome> outcome = SaveFinished(Session.Finish(), db.Dm.get());
    ASSERT_TRUE(outcome.has_value());
    ASSERT_EQ(outcome->Status, TSaveStatus::Saved);
    EXPECT_EQ(Session.Stats(), nullptr);

    const TRecord& practice = TRawSql{*db.Dm}.Practice().Current();
    EXPECT_EQ(practice.AsInteger("ID_PRACTICE"), outcome->Practice.AsInteger("ID_PRACTICE"));
    EXPECT_EQ(practice.AsDate("DATE"), QDate(2031, 12, 31)); // the practice keeps the day
    EXPECT_EQ(practice.AsInteger("COUNT"), 5);               // the first keystroke is never counted
    EXPECT_DOUBLE_EQ(practice.AsFloat("CPM"), 300);
}

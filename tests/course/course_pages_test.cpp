// The course window, the scenario chooser and the certificate on a real database in a temporary
// program folder: positions, done marks, the certificate gate, choosing courses, filling and
// printing the certificate.
#include "CourseFixture.h"
#include "common/Clock.h"
#include "common/ProgramFolder.h"
#include "course/ScenarioForm.h"
#include "course/certificate.h"
#include "course/studding.h"
#include "lesson/StdLesson.h"
#include "lesson/TypingTable.h"
#include "store/DataModule.h"
#include "support/FakeClock.h"
#include "support/FuzzReplay.h"
#include "support/RawSql.h"
#include "support/StudentDatabase.h"
#include "ui/PageContext.h"
#include "ui/Printing.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPageSize>
#include <QPdfWriter>
#include <QPointer>
#include <QPrinterInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

using namespace coursetest;

namespace {

// Gives each test a fresh program folder with two small courses, a logged-on student and a
// navigator whose hooks only record that they were called. The windows under test therefore run
// against a real database while no other window opens, and a test that needs a lesson window
// installs its own hook.
class CourseTest : public ::testing::Test {
protected:
    // The order matters: the program folder and the scenario archive are in place before the
    // database opens, and the context takes its stores and settings only after the student is
    // logged on.
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        SetProgramFolder(Dir.path());
        // The number in a member's name is the course number. A line "@2~Dwa" opens lesson 2, and
        // "1~D~HTML|..." is its exercise 1, named D, with the type and parameters after it. Course
        // 1 has three lessons of three exercises and course 2 one lesson of two; the tests rely on
        // these counts and on the "abc" where a number belongs.
        WriteScenarioArchive(
            Dir.path(),
            {{"INDEX_01.SCN",
              Lines({"#TITLE=" + Cp("Kurs próbny"), "#NOTE=help\\one.htm", "@1~Jeden", "1~A~HTML|help\\a.htm",
                     "2~B~HTML|help\\a.htm", "3~C~HTML|help\\a.htm", "@2~Dwa", "1~D~HTML|help\\a.htm",
                     "2~E~HTML|help\\a.htm", "3~F~HTML|help\\a.htm", "@3~Trzy", "1~G~HTML|help\\a.htm",
                     "2~Bad number~ExWords|abc|asdf|", "3~Certyfikat~Certificate|help\\cert.htm"})},
             {"INDEX_02.SCN", Lines({"#TITLE=Drugi", "@1~Only", "1~X~HTML|help\\a.htm",
                                     "2~Tekst~ExFix|courses\\full\\l_01.txt"})}});
        QDir(Dir.path()).mkpath(QStringLiteral("help"));
        Db.Open(Dir.path(), QStringLiteral("Ala"), QStringLiteral("W"));
        ASSERT_TRUE(Db.LoggedOn);
        Student = Db.Student;
        Context.SetStores(Db.Dm.get());
        Context.Settings = Db.Settings.get();

        // Both names refer to the same navigator in the context, so hooks set through either one
        // end up together.
        TNavigator& hooks = Context.Navigator;
        hooks.SetReturnPage = [this](QWidget* page) { ReturnPage = page; };
        hooks.ShowReturnPage = [this] { ++Returns; };
        hooks.ShowMainMenu = [this] { ++Menus; };
        TNavigator& course = Context.Navigator;
        course.ShowCertificate = [this](const QString&, int) { ++Certificates; };
        course.ShowCourse = [this] { ++Courses; };
    }
    // The hooks capture this fixture, so they are dropped first. The side connection is removed by
    // name after the test body has ended, when the queries it held as locals are gone; Qt
    // complains if a connection is removed while a query still uses it.
    void TearDown() override {
        Context.Navigator = TNavigator();
        Db.Close();
        QSqlDatabase::removeDatabase(QStringLiteral("side"));
        SetProgramFolder(QString());
    }

    // The student follows course 1, standing at `lesson`/`exercise`.
    void StandAt(int lesson, int exercise) {
        // Choosing comes first because a first choice creates the position at (1, 1); the second
        // call then moves that position to the wanted place.
        DM->ChooseCourse(Student, 1);
        DM->AdvancePosition(Student, 1, {lesson, exercise});
    }
    // Lessons and exercises are numbered from 1, so (0, 0) can stand for a missing position
    // without looking like a real one.
    TCoursePos Position(int course = 1) {
        const auto p = DM->CoursePosition(Student, course);
        return p ? TCoursePos{p->Lesson, p->Exercise} : TCoursePos{0, 0};
    }
    // Starts the exercise in row `row` of the shown lesson and ends it normally.
    void RunExercise(TStuddingForm& form, int row) {
        // The finish is reported by hand, in place of the window the exercise would have opened.
        // Rows count from 0 and exercises from 1, so row 2 is exercise 3.
        form.SelectRow(row);
        form.StartBtnClick();
        form.ExerciseFinished();
    }
    // A second connection to the same database, for what the program never does itself.
    QSqlQuery Side() {
        // The connection is looked up by name before it is added, because adding a name that
        // exists makes Qt drop the old connection, and with it the queries a test may still hold.
        QSqlDatabase db = QSqlDatabase::contains(QStringLiteral("side"))
                              ? QSqlDatabase::database(QStringLiteral("side"))
                              : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("side"));
        db.setDatabaseName(Dir.filePath(QStringLiteral("data/typoria.db")));
        EXPECT_TRUE(db.open());
        return QSqlQuery(db);
    }

    // Members are destroyed in reverse order, so the folder is declared first to outlive the
    // database opened inside it.
    QTemporaryDir Dir;
    TStudentDatabase Db;
    TPageContext Context;
    int Student = -1;
    // What the hooks recorded. GoogleTest builds a new fixture object for each test, so the counts
    // start from zero every time and can be compared with plain numbers.
    QWidget* ReturnPage = nullptr;
    int Returns = 0, Menus = 0, Certificates = 0, Courses = 0;
};

TEST_F(CourseTest, OnlyTheExerciseAtThePositionIsMarkedAndMovesItOn) {
    StandAt(2, 3);
    // With exercise 1 marked directly, the first open one is exercise 2 (row 1) while the position
    // is at exercise 3 (row 2). The two rules for choosing a row thus give different answers, and
    // only the position's row passes.
    DM->MarkExerciseDone({Student, 1, 2, 1, "D", "HTML|x", "HTML"}, std::nullopt);
    TStuddingForm form(Context);
    form.FormShow(); // shown for the first time: the row at the position, not the first one not done
    EXPECT_EQ(form.CurrentLesson(), 2);
    EXPECT_EQ(form.SelectedRow(), 2);
    // A row starts with "+" when its exercise is done and with a space when it is not.
    EXPECT_EQ(form.Rows(), (QStringList{"+D", " E", " F"}));
    form.FormShow(); // back from an exercise: afresh, still the position's row, not the first open one
    EXPECT_EQ(form.SelectedRow(), 2);

    RunExercise(form, 1); // exercise 2 of lesson 2: no mark, the position stays, and the student is told
    EXPECT_EQ(DM->DoneExercises(Student, 1, 2), std::vector<int>{1});
    EXPECT_EQ(Position(), (TCoursePos{2, 3}));
    EXPECT_TRUE(form.LastMessage().startsWith(QStringLiteral("CourseNotAtPosition")));

    form.SelectRow(2); // exercise 3: marked, and lesson 2 has three, so on to lesson 3
    form.StartBtnClick();
    // Starting an exercise names this window as the page to come back to.
    EXPECT_EQ(ReturnPage, &form);
    form.ExerciseFinished();
    EXPECT_EQ(DM->DoneExercises(Student, 1, 2), (std::vector<int>{1, 3}));
    EXPECT_EQ(Position(), (TCoursePos{3, 1}));
    EXPECT_EQ(form.CurrentLesson(), 3);
    EXPECT_EQ(form.Rows(), (QStringList{" G", " Bad number", QStringLiteral(" Certyfikat")}));

    // A finish that no start of this window preceded (a free exercise) records nothing.
    form.SelectRow(0);
    // Row 0 is exercise 1 of lesson 3, exactly where the position (3, 1) stands, so the only
    // reason for recording nothing is that no start came before this finish.
    form.ExerciseFinished();
    EXPECT_TRUE(DM->DoneExercises(Student, 1, 3).empty());
}

TEST_F(CourseTest, TheLastExerciseOfTheCourseIsMarkedAgainAndThePositionStays) {
    StandAt(3, 3);
    TStuddingForm form(Context);
    TFakeClock clock;
    // The override is declared after the clock it uses, so it ends before that clock is destroyed.
    TClockOverride useClock(clock);
    RunExercise(form, 2);
    // The third step of lesson 3 is the certificate, so starting it goes through the
    // ShowCertificate hook.
    EXPECT_EQ(Certificates, 1);
    EXPECT_EQ(DM->DoneExercises(Student, 1, 3), std::vector<int>{3});
    EXPECT_EQ(Position(), (TCoursePos{3, 3}));

    // The argument is in milliseconds: 3600 * 1000 is one hour, which takes the time stored for
    // the exercise from 09:00:00 to 10:00:00.
    clock.Advance(3600 * 1000);
    RunExercise(form, 2);
    QSqlQuery q = Side();
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT \"TIME\", \"NAME\", \"TYPE\", \"STATE\" FROM \"exercise\"")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("10:00:00")); // refreshed, not added
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("Certyfikat"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("Certific")); // eight characters stored
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("X"));
    EXPECT_FALSE(q.next());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT \"TIME\", \"STATE\", \"COURSE\" FROM \"lesson\"")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("09:00:00")); // the lesson's first completion
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("P"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("1"));
    EXPECT_FALSE(q.next());
}

TEST_F(CourseTest, TheCertificateOpensOnlyOnceThePositionHasReachedIt) {
    // Exercise 2 is one step short of the certificate, which is exercise 3 of the same lesson: the
    // nearest position that must still refuse it.
    StandAt(3, 2);
    {
        TStuddingForm form(Context);
        form.SelectRow(2);
        form.StartBtnClick();
        EXPECT_EQ(Certificates, 0);
        EXPECT_EQ(form.LastMessage(), QStringLiteral("CourseCertificateLocked"));
    }
    DM->AdvancePosition(Student, 1, {3, 3});
    // A new window reads the position as it is built, so the move to (3, 3) is seen. The count was
    // 0 before, so the 1 below comes from this start alone.
    TStuddingForm form(Context);
    form.SelectRow(2);
    form.StartBtnClick();
    EXPECT_EQ(Certificates, 1);
}

TEST_F(CourseTest, ALessonDoneWholeShowsEveryMarkAndSelectsItsFirstRow) {
    StandAt(2, 1);
    // The marks go straight into lesson 1 while the position stays at (2, 1), so the window opens
    // on lesson 2 and has to page back to show them.
    for (int e = 1; e <= 3; ++e)
        DM->MarkExerciseDone({Student, 1, 1, e, "n", "HTML|x", "HTML"}, std::nullopt);
    TStuddingForm form(Context);
    EXPECT_EQ(form.CurrentLesson(), 2);
    form.PrevLessonClick();
    EXPECT_EQ(form.CurrentLesson(), 1);
    EXPECT_EQ(form.Rows(), (QStringList{"+A", "+B", "+C"}));
    // With no open exercise in the lesson and the position in another one, the selection falls
    // back to the first row.
    EXPECT_EQ(form.SelectedRow(), 0);
    form.PrevLessonClick(); // already the first
    EXPECT_EQ(form.CurrentLesson(), 1);
    // From lesson 1 the three clicks lead to 2, then 3, and the last one changes nothing.
    form.NextLessonClick();
    form.NextLessonClick();
    form.NextLessonClick(); // no lesson 4
    EXPECT_EQ(form.CurrentLesson(), 3);
}

TEST_F(CourseTest, ChangingTheCourseReloadsAndAPositionOutsideTheCourseShowsTheFirstLesson) {
    StandAt(1, 2);
    TStuddingForm form(Context);
    EXPECT_EQ(form.Course().Lessons.size(), 3u);
    DM->ChooseCourse(Student, 2);
    // The same window object notices on being shown again that the student now follows another
    // course, and replaces its lessons, title and rows.
    form.FormShow();
    EXPECT_EQ(form.CourseNumber(), 2);
    EXPECT_EQ(form.Course().Title, "Drugi");
    EXPECT_EQ(form.Rows(), (QStringList{" X", " Tekst"}));

    // Course 2 has a single lesson, so lesson 7 lies outside it.
    DM->AdvancePosition(Student, 2, {7, 1}); // the scenario lost lessons since
    TStuddingForm other(Context);
    EXPECT_EQ(other.CurrentLesson(), 1);
    EXPECT_EQ(other.SelectedRow(), 0);
    EXPECT_TRUE(other.LastMessage().startsWith(QStringLiteral("CoursePositionLost")));
    // The course goes on from there: the first exercise done moves the position.
    EXPECT_EQ(Position(2), (TCoursePos{1, 1}));
    // Position (1, 1) is exercise 1, which is row 0. Finishing it leads to (1, 2), which shows
    // that the position was really reset in the database and not just on the screen.
    RunExercise(other, 0);
    EXPECT_EQ(Position(2), (TCoursePos{1, 2}));
}

TEST_F(CourseTest, AMissingPositionRowIsToldAndMadeAnew) {
    StandAt(1, 2);
    // Only the position rows go; the student's own record still names course 1, so the window
    // knows the course but finds no place in it.
    ASSERT_TRUE(Side().exec(QStringLiteral("DELETE FROM \"course\"")));
    TStuddingForm form(Context);
    EXPECT_EQ(form.CurrentLesson(), 1);
    EXPECT_EQ(form.SelectedRow(), 0);
    EXPECT_TRUE(form.LastMessage().startsWith(QStringLiteral("CoursePositionMissing")));
    // The new row starts at the beginning, not at the lost (1, 2).
    EXPECT_EQ(Position(), (TCoursePos{1, 1}));
    RunExercise(form, 0);
    EXPECT_EQ(Position(), (TCoursePos{1, 2}));
}

TEST_F(CourseTest, AnInvalidNumberInTheParametersStartsNothing) {
    StandAt(3, 2);
    int lessons = 0;
    TNavigator& hooks = Context.Navigator;
    // The hook counts requests for a lesson window and returns none. A count of 0 shows that the
    // bad parameter stopped the start before a window was asked for.
    hooks.ShowLessonWindow = [&lessons]() -> ILessonStarter* {
        ++lessons;
        return nullptr;
    };
    TStuddingForm form(Context);
    // Row 1 of lesson 3 is the exercise whose count is written as "abc".
    form.SelectRow(1);
    form.StartBtnClick();
    EXPECT_EQ(lessons, 0);
    EXPECT_TRUE(form.LastMessage().startsWith(QStringLiteral("CourseBadParameter")));
}

// The generators build the whole text at once: a count beyond what any course needs is told and
// starts nothing, however the file came to hold it.
TEST_F(CourseTest, ACountBeyondTheGeneratorsBoundStartsNothing) {
    // This replaces the archive from SetUp, which has the same name, and it has to happen before a
    // window loads the course. The count 2000000000 still fits a 32-bit int, so it is the bound
    // that refuses it and not the reading of the number; 5001 and 5000 lie on either side of that
    // bound.
    WriteScenarioArchive(
        Dir.path(),
        {{"INDEX_01.SCN", Lines({"#TITLE=Liczby", "@1~Liczby", "1~Huge~ExRandom|2000000000|asdf|",
                                 "2~Over~ExWords|5001|asdf|", "3~At the bound~ExWords|5000|asdf|"})}});
    StandAt(1, 1);
    int lessons = 0;
    TNavigator& hooks = Context.Navigator;
    hooks.ShowLessonWindow = [&lessons]() -> ILessonStarter* {
        ++lessons;
        return nullptr;
    };
    // Lessons is how often the lesson window must be asked for, and an empty Message means that
    // nothing may be told. The position stays at (1, 1) throughout, so row 2 also shows that an
    // ordinary exercise may be started away from the position.
    const struct {
        int Row;
        int Lessons;
        const char* Message;
    } cases[] = {{0, 0, "CourseCountTooLarge"}, {1, 0, "CourseCountTooLarge"}, {2, 1, ""}};
    for (const auto& c : cases) {
        lessons = 0;
        // A new window for each case keeps the message of one case from being taken for that of
        // the next.
        TStuddingForm form(Context);
        form.SelectRow(c.Row);
        form.StartBtnClick();
        EXPECT_EQ(lessons, c.Lessons) << c.Row;
        if (*c.Message) {
            EXPECT_TRUE(form.LastMessage().startsWith(QString::fromLatin1(c.Message)))
                << c.Row << ": " << form.LastMessage().toStdString();
        } else {
            EXPECT_TRUE(form.LastMessage().isEmpty()) << form.LastMessage().toStdString();
        }
    }
}

TEST_F(CourseTest, AFixedTextIsOpenedFromTheProgramFolder) {
    QDir(Dir.path()).mkpath(QStringLiteral("courses/full"));
    QFile text(Dir.filePath(QStringLiteral("courses/full/l_01.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("#title=Lekcja\r\nfff jjj fj\r\n");
    // Closing writes the buffered text to disk before the lesson window reads the file.
    text.close();
    DM->ChooseCourse(Student, 2);
    QPointer<TStdLessonForm> lesson;
    TNavigator& hooks = Context.Navigator;
    // Here a real lesson window is handed back so that the text is loaded for real. The guarded
    // pointer stays null if the hook is never called, and becomes null again when the window is
    // deleted.
    hooks.ShowLessonWindow = [this, &lesson]() -> ILessonStarter* {
        lesson = new TStdLessonForm(Context);
        return lesson;
    };
    // A notice about a missing file would wait for a click: answer it, and count it.
    int notices = 0;
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [&notices] {
        // A modal dialog runs its own event loop, in which this timer still fires. Without it a
        // notice would hold the test up forever.
        if (QWidget* w = QApplication::activeModalWidget()) {
            ++notices;
            w->close();
        }
    });
    closer.start();
    TStuddingForm form(Context);
    form.SelectRow(1);
    form.StartBtnClick();
    ASSERT_FALSE(lesson.isNull());
    EXPECT_EQ(notices, 0);
    EXPECT_TRUE(lesson->Table->HasText());
    // The category is the lesson's title from "@1~Only" and the item name is the exercise's own
    // name.
    EXPECT_EQ(lesson->Category(), "Only");
    EXPECT_EQ(lesson->ItemName(), "Tekst");
    delete lesson.data();
}

// A scenario step names its text inside the program folder; one that leads out (an absolute
// name, "..\", a link) is refused by name and no lesson shows.
TEST_F(CourseTest, AFixedTextOutsideTheProgramFolderIsRefusedByName) {
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    QFile secret(outside.filePath(QStringLiteral("passwd")));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("root:x:0:0:root:/root:/bin/bash\r\n");
    secret.close();
    QDir(Dir.path()).mkpath(QStringLiteral("courses/full"));
    QFile text(Dir.filePath(QStringLiteral("courses/full/l_01.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("#title=Lekcja\r\nfff jjj fj\r\n");
    text.close();
    // One link leads to the outside file and the other to a file within the folder, so the test
    // tells a rule about where a link ends from one that refuses links altogether.
    ASSERT_TRUE(QFile::link(secret.fileName(), Dir.filePath(QStringLiteral("courses/full/l_02.txt"))));
    ASSERT_TRUE(QFile::link(Dir.filePath(QStringLiteral("courses/full/l_01.txt")),
                            Dir.filePath(QStringLiteral("courses/full/l_03.txt"))));
    const std::string absolute = QDir::toNativeSeparators(secret.fileName()).toStdString();
    // The path relative to the program folder gets one more "..\" because the scenario puts
    // "courses\" in front. For a sibling folder x this gives "courses\..\..\x\passwd": the first
    // step up leaves courses, the second leaves the program folder.
    const std::string up =
        "..\\" + QDir(Dir.path()).relativeFilePath(secret.fileName()).replace('/', '\\').toStdString();
    // The new archive holds course 3 alone, and the course is still chosen by that number, not by
    // its place in the archive.
    WriteScenarioArchive(
        Dir.path(),
        {{"INDEX_03.SCN",
          Lines({"#TITLE=Trzeci", "@1~Only", "1~Absolute~ExFix|" + absolute, "2~Up~ExFix|courses\\" + up,
                 "3~Link out~ExFix|courses\\full\\l_02.txt", "4~Link in~ExFix|courses\\full\\l_03.txt",
                 "5~Plain~ExFix|courses\\full\\l_01.txt"})}});
    DM->ChooseCourse(Student, 3);
    QPointer<TStdLessonForm> lesson;
    int shown = 0;
    TNavigator& hooks = Context.Navigator;
    hooks.ShowLessonWindow = [this, &lesson, &shown]() -> ILessonStarter* {
        ++shown;
        lesson = new TStdLessonForm(Context);
        return lesson;
    };
    TStuddingForm form(Context);
    // Named is the path exactly as the scenario writes it, since the refusal must quote that and
    // not the resolved file.
    const struct {
        int Row;
        QString Named; // empty: allowed
    } cases[] = {
        {0, QString::fromStdString(absolute)},
        {1, QString::fromStdString("courses\\" + up)},
        {2, QStringLiteral("courses\\full\\l_02.txt")},
        {3, QString()},
        {4, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Row);
        const int before = shown;
        form.SelectRow(c.Row);
        form.StartBtnClick();
        if (c.Named.isEmpty()) {
            EXPECT_EQ(shown, before + 1);
            ASSERT_FALSE(lesson.isNull());
            EXPECT_TRUE(lesson->Table->HasText());
            // The test owns the window. Deleting it clears the guarded pointer, so the next
            // allowed case cannot pass on this one's window.
            delete lesson.data();
            continue;
        }
        EXPECT_EQ(shown, before);
        EXPECT_EQ(form.LastMessage(), PathOutsideMessage(c.Named));
        EXPECT_TRUE(form.LastMessage().contains(c.Named)) << form.LastMessage().toStdString();
    }
}

TEST_F(CourseTest, AFailedMarkWritesNothingAndKeepsThePosition) {
    StandAt(1, 1);
    TStuddingForm form(Context);
    QSqlQuery q = Side();
    // The trigger makes the database itself refuse the exercise row, so the failure comes in the
    // middle of the marking, where earlier writes have to be undone.
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON \"exercise\" "
                                      "BEGIN SELECT RAISE(ABORT, 'disk full'); END")));
    RunExercise(form, 0);
    EXPECT_TRUE(form.LastMessage().startsWith(QStringLiteral("CourseMarkFailed")));
    EXPECT_EQ(Position(), (TCoursePos{1, 1}));
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM \"lesson\"")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 0); // the lesson row went back with the rest
    // A failed marking must also end its transaction, or later writes would fall into it.
    EXPECT_FALSE(DM->InTransaction());
    EXPECT_EQ(form.Rows(), (QStringList{" A", " B", " C"}));
}

TEST_F(CourseTest, MenuClosesTheWindow) {
    StandAt(1, 1);
    // The window is made with new because it deletes itself when the menu is chosen; one on the
    // stack would be destroyed twice.
    auto* form = new TStuddingForm(Context);
    QPointer<TStuddingForm> alive(form);
    form->MenuBtnClick();
    EXPECT_EQ(Menus, 1);
    // Qt carries out deleteLater from an event loop, and none runs here, so the pending deletions
    // are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

TEST_F(CourseTest, ChooserSelectsTheStudentsCourseAndKeepsOnePositionPerCourse) {
    {
        TScenarioForm chooser(Context);
        chooser.FormShow();
        ASSERT_EQ(chooser.Items().size(), 2u);
        EXPECT_EQ(chooser.ListCourses->item(0)->text(), QString::fromUtf8("Kurs próbny"));
        EXPECT_EQ(chooser.SelectedIndex(), 0); // COURSE -1: the first course
        chooser.CancelBtnClick();
        EXPECT_EQ(Returns, 1);
        TRawSql{*DM}.Student().Refresh();
        EXPECT_EQ(TRawSql{*DM}.Student().Current().AsInteger(QStringLiteral("COURSE")),
                  -1); // Cancel changes nothing
        // Cancelling must not create a position either.
        EXPECT_FALSE(DM->CoursePosition(Student, 1));

        chooser.FormShow();
        chooser.SelectIndex(0);
        chooser.OKBtnClick(); // a first choice creates (1, 1)
        EXPECT_EQ(Courses, 1);
    }
    EXPECT_EQ(TRawSql{*DM}.Student().Current().AsInteger(QStringLiteral("COURSE")), 1);
    EXPECT_EQ(Position(1), (TCoursePos{1, 1}));
    // Moved away from (1, 1) on purpose: if choosing course 1 again made its position anew, the
    // last checks would find (1, 1) instead of (2, 2).
    DM->AdvancePosition(Student, 1, {2, 2});

    TScenarioForm chooser(Context);
    chooser.FormShow();
    EXPECT_EQ(chooser.SelectedIndex(), 0);
    chooser.SelectIndex(1);
    chooser.OKBtnClick();
    EXPECT_EQ(Position(2), (TCoursePos{1, 1}));
    chooser.FormShow();
    EXPECT_EQ(chooser.SelectedIndex(), 1); // COURSE 2: the second course
    chooser.SelectIndex(0);
    chooser.OKBtnClick(); // back to course 1: its position is kept
    EXPECT_EQ(Position(1), (TCoursePos{2, 2}));
    EXPECT_EQ(Position(2), (TCoursePos{1, 1}));
    EXPECT_EQ(TRawSql{*DM}.Student().Current().AsInteger(QStringLiteral("COURSE")), 1);
}

// Up on the first row and Down on the last, sent to the page or to its focused list: the row stays
// and the key does not bounce between list and page until the stack runs out.
TEST_F(CourseTest, ArrowsAtBothEndsOfBothCourseListsKeepTheRow) {
    StandAt(1, 1);
    TStuddingForm form(Context);
    TScenarioForm chooser(Context);
    chooser.FormShow();
    const struct {
        QWidget* Page;
        QListWidget* List;
    } lists[] = {{&form, form.ListExercises}, {&chooser, chooser.ListCourses}};
    for (const auto& l : lists) {
        ASSERT_GE(l.List->count(), 2);
        const int last = l.List->count() - 1;
        // Each key goes once to the page and once to the list itself, because the two may pass
        // keys to each other and either could be where it enters.
        for (QWidget* target : {l.Page, static_cast<QWidget*>(l.List)}) {
            SCOPED_TRACE(target->metaObject()->className());
            l.List->setCurrentRow(0);
            QTest::keyClick(target, Qt::Key_Up);
            EXPECT_EQ(l.List->currentRow(), 0);
            // The step inward shows that the key works at all; a list that ignored arrows would
            // pass the checks at the ends.
            QTest::keyClick(target, Qt::Key_Down);
            EXPECT_EQ(l.List->currentRow(), 1);
            l.List->setCurrentRow(last);
            QTest::keyClick(target, Qt::Key_Down);
            EXPECT_EQ(l.List->currentRow(), last);
            QTest::keyClick(target, Qt::Key_Up);
            EXPECT_EQ(l.List->currentRow(), last - 1);
        }
    }
}

TEST(CertificateTemplate, PlaceholdersAreFilledOnceAndEscaped) {
    TCertificateValues v;
    // The name holds markup and placeholder names at once. The markup must come out escaped, and
    // "#course" and "#DATE" must stay as text, which fails if the filled result is searched again.
    v.Name = QStringLiteral("<b>Ala</b> & Co #course #DATE");
    v.Date = QStringLiteral("16.12.2026");
    v.Course = QStringLiteral("Kurs #name");
    v.Cpm = 99.5;
    v.Accuracy = 98;
    // "W" selects the texts ending in b and "M" those ending in a. No message table is loaded
    // here, so the keys themselves appear.
    SetCertificateSexTexts(v, QStringLiteral("W"));
    // Placeholders match in either case, as #NAME and #Course show; an unknown one such as #other
    // stays as written. Both numbers get two decimals, so 99.5 becomes 99.50 and 98 becomes 98.00.
    const QString html = FillCertificateTemplate(
        QStringLiteral("<p>#NAME|#name|#Course|#date|#cpm|#accuracy|#sex1 #sex2 #sex3|#other</p>"), v);
    EXPECT_EQ(
        html,
        QStringLiteral("<p>&lt;b&gt;Ala&lt;/b&gt; &amp; Co #course #DATE|&lt;b&gt;Ala&lt;/b&gt; &amp; Co "
                       "#course #DATE|Kurs #name|16.12.2026|99.50|98.00|CERT01b CERT02b CERT03b|#other</p>"));
    SetCertificateSexTexts(v, QStringLiteral("M"));
    EXPECT_EQ(v.Sex1 + v.Sex2 + v.Sex3, QStringLiteral("CERT01aCERT02aCERT03a"));
}

// A template nested too deeply for Qt's HTML parser is refused like a help page, and said.
TEST_F(CourseTest, ACertificateTemplateNestedTooDeeplyIsRefused) {
    DM->ChooseCourse(Student, 1);
    QFile tpl(Dir.filePath(QStringLiteral("help/cert.htm")));
    ASSERT_TRUE(tpl.open(QIODevice::WriteOnly));
    tpl.write(QByteArray("<div>").repeated(40) + "#name" + QByteArray("</div>").repeated(40));
    tpl.close();
    QString told;
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [&told] {
        // Fill does not return until its message is closed, so the text is taken from inside the
        // dialog's event loop, before closing it.
        if (QWidget* modal = QApplication::activeModalWidget()) {
            if (auto* label = modal->findChild<QLabel*>(QStringLiteral("Message")))
                told = label->text();
            modal->close();
        }
    });
    closer.start();
    TCertificateForm page(Context);
    EXPECT_FALSE(page.Fill(QStringLiteral("help\\cert.htm"), 1));
    EXPECT_TRUE(page.Html().isEmpty());
    EXPECT_TRUE(told.startsWith(QStringLiteral("HelpPageTooDeep"))) << told.toStdString();
}

TEST_F(CourseTest, CertificateShowsTheLatestPracticeAndPrintsToPdf) {
    DM->ChooseCourse(Student, 1);
    QFile tpl(Dir.filePath(QStringLiteral("help/cert.htm")));
    ASSERT_TRUE(tpl.open(QIODevice::WriteOnly));
    tpl.write(QString::fromUtf8(
                  "<h1>Certyfikat</h1><p>#sex3 #name #sex1 kurs „#course”: #cpm zn./min, #accuracy%</p>")
                  .toUtf8());
    tpl.close();

    TCertificateForm page(Context);
    ASSERT_TRUE(page.Fill(QStringLiteral("help\\cert.htm"), 1));
    // The student has no practice yet, so both figures are zero and the certificate is still
    // filled.
    EXPECT_TRUE(page.Html().contains(
        QString::fromUtf8("CERT03b Ala CERT01b kurs „Kurs próbny”: 0.00 zn./min, 0.00%")))
        << page.Html().toStdString();

    // Two results are appended in order, and the second must be shown; 50.00 would mean that the
    // older record was read.
    for (double cpm : {50.0, 99.5}) {
        TRecord r = TRawSql{*DM}.Practice().NewRecord();
        r.SetFloat(QStringLiteral("CPM"), cpm);
        r.SetFloat(QStringLiteral("ACCURACY"), 98);
        TRawSql{*DM}.Practice().Append(r);
    }
    ASSERT_TRUE(page.Fill(QStringLiteral("help\\cert.htm"), 1));
    EXPECT_TRUE(page.Html().contains(QStringLiteral(": 99.50 zn./min, 98.00%")));

    {
        // The inner block matters: QPdfWriter completes the file when it is destroyed, so reading
        // it back any earlier could find it unfinished.
        QPdfWriter printer(Dir.filePath(QStringLiteral("cert.pdf")));
        printer.setResolution(1200);
        printer.setPageSize(QPageSize(QPageSize::A4));
        page.PrintTo(printer, printer.resolution());
    }
    QFile pdf(Dir.filePath(QStringLiteral("cert.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    EXPECT_TRUE(bytes.contains("/Count 1")); // one sheet

    TCertificateForm missing(Context);
    // The timer is armed before Fill is called because Fill blocks in its error dialog; the shot
    // then fires in that dialog's loop and lets Fill return false.
    EXPECT_FALSE([&] {
        // the error dialog is answered as soon as it shows
        QTimer::singleShot(0, [] {
            if (QWidget* w = QApplication::activeModalWidget())
                w->close();
        });
        return missing.Fill(QStringLiteral("help\\none.htm"), 1);
    }());

    // OK: back to the course window, which is told the step is done.
    int finished = 0;
    TNavigator& hooks = Context.Navigator;
    hooks.ExerciseFinished = [&finished] { ++finished; };
    page.EnterButtonClick();
    EXPECT_EQ(Returns, 1);
    EXPECT_EQ(finished, 1);
}

// The print button's road: the print module (loaded from beside the executable) shows its dialog,
// and the certificate is painted on the printer chosen; without printers that is a PDF file.
TEST_F(CourseTest, CertificatePrintsThroughThePrintModule) {
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a real printer is configured";
    DM->ChooseCourse(Student, 1);
    QFile tpl(Dir.filePath(QStringLiteral("help/cert.htm")));
    ASSERT_TRUE(tpl.open(QIODevice::WriteOnly));
    tpl.write("<h1>Certyfikat</h1><p>#name</p>");
    tpl.close();
    TCertificateForm page(Context);
    ASSERT_TRUE(page.Fill(QStringLiteral("help\\cert.htm"), 1));

    QString error;
    // A null result means the print module could not be had; the reason is then in the error text,
    // which the check below prints.
    TPrinting* printing = Printing(&error);
    ASSERT_NE(printing, nullptr) << error.toStdString();
    TPrintRequest request;
    request.DocName = QStringLiteral("certyfikat");
    request.PdfFile = Dir.filePath(QStringLiteral("printed.pdf"));
    int painted = 0;
    // The callback captures the page and the counter by reference, which holds because Print
    // paints before it returns, while both still exist.
    request.Paint = [&](QPagedPaintDevice& device, int resolution) {
        ++painted;
        page.PrintTo(device, resolution);
    };
    // The dialog is accepted as soon as it shows.
    QTimer accept;
    // The timer repeats, since the dialog may not be up at the first tick. Only a QDialog is
    // accepted, and other modal widgets are left alone.
    QObject::connect(&accept, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->accept();
    });
    accept.start(20);
    const TPrintResult result = printing->Print(&page, request);
    // Both the outcome and the file name are checked, so a cancelled dialog or a PDF saved
    // elsewhere does not pass as printed.
    EXPECT_EQ(result.Outcome, TPrintOutcome::SavedToPdf);
    EXPECT_EQ(result.PdfFile, request.PdfFile);
    EXPECT_EQ(painted, 1);
    QFile pdf(request.PdfFile);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    EXPECT_TRUE(bytes.contains("/Count 1"));
}

} // namespace

TYPORIA_FUZZ_ENTRY(ReplayCertificate);

// The inputs kept from fuzzing the certificate's filling (the shipped template, values that hold
// placeholders and markup) keep its rules.
TEST(Certificate, InputsKeptFromFuzzingFillTheTemplateInOnePass) {
    // No expectation stands here: a broken rule has to be reported from within the replay of the
    // kept inputs.
    ReplayFuzzCorpus(QString::fromUtf8(TYPORIA_FUZZ_CORPUS_CERTIFICATE), ReplayCertificate);
}

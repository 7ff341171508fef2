// The data module's course operations: the student's position in each course and his done marks.
#include "DataModule.h"
#include "Schema.h"
#include "StoreInternal.h"
#include "common/Clock.h"
#include "common/translations.h"

using namespace storeimpl;

namespace {

// lesson and exercise keep the course number as text.
QVariant CourseText(int course) {
    // Used for the search values as well as for the rows written, so both spell the number alike.
    // The course table gets the plain integer instead.
    return QString::number(course);
}

} // namespace

// No value means that the student has no row for this course yet, which differs from standing at
// its start (lesson 1, exercise 1).
std::optional<TDM::TCoursePosition> TDM::CoursePosition(int student, int course) {
    const auto rows = Select(QStringLiteral("SELECT \"ID_LESSON\", \"ID_EXERCISE\" FROM \"course\" "
                                            "WHERE \"ID_STUDENT\" = ? AND \"ID_COURSE\" = ?"),
                             {student, course});
    if (rows.empty())
        return std::nullopt;
    return TCoursePosition{rows.front().value(0).toInt(), rows.front().value(1).toInt()};
}

void TDM::ChooseCourse(int student, int course) {
    {
        // The inner block ends the guard before the cursors are touched, so their reading is not
        // part of the transaction.
        TTransactionGuard guard(*this);
        const TWriteResult updated =
            Write(QStringLiteral("UPDATE \"student\" SET \"COURSE\" = ? WHERE \"ID_STUDENT\" = ?"),
                  {course, student});
        // An UPDATE that matches no student is not an error in SQL, it just reports zero rows.
        // Throwing here leaves before a course row could be added for a missing student.
        if (updated.Rows != 1)
            throw EStudentGone(Translate("CourseStudentGone").toStdString());
        // A course chosen before keeps its row and thus its position: a student who left it at
        // lesson 5 resumes there. Only a first choice starts at lesson 1, exercise 1.
        const auto existing = Select(QStringLiteral("SELECT COUNT(*) FROM \"course\" "
                                                    "WHERE \"ID_STUDENT\" = ? AND \"ID_COURSE\" = ?"),
                                     {student, course});
        if (existing.empty() || existing.front().value(0).toInt() == 0)
            Write(QStringLiteral("INSERT INTO \"course\" (\"ID_STUDENT\", \"ID_COURSE\", \"ID_LESSON\", "
                                 "\"ID_EXERCISE\") VALUES (?, ?, 1, 1)"),
                  {student, course});
        guard.Commit();
    }
    // The student cursor now holds the new COURSE; the course cursor follows it.
    if (TbStudent.Active())
        TbStudent.Refresh();
    CourseTablesChanged();
}

// Counts only rows in the state that MarkExerciseDone writes. The list is ascending, and empty
// when nothing in the lesson is done.
std::vector<int> TDM::DoneExercises(int student, int course, int lesson) {
    const auto rows =
        Select(QStringLiteral("SELECT \"ID_EXERCISE\" FROM \"exercise\" WHERE \"ID_STUDENT\" = ? "
                              "AND \"COURSE\" = ? AND \"ID_LESSON\" = ? AND \"STATE\" = 'X' "
                              "ORDER BY \"ID_EXERCISE\""),
               {student, CourseText(course), lesson});
    std::vector<int> done;
    done.reserve(rows.size());
    for (const QSqlRecord& r : rows)
        done.push_back(r.value(0).toInt());
    return done;
}

// Writes the lesson row if needed, the exercise row and, on request, the new position under one
// guard, so the mark and the position are committed together.
void TDM::MarkExerciseDone(const TExerciseMark& mark, const std::optional<TCoursePosition>& advanceTo) {
    // Read once so that date and time belong to the same instant: two readings around midnight
    // could pair the old date with the new day's time. Both rows share it.
    const QDateTime now = Clock().Now();
    {
        TTransactionGuard guard(*this);
        const auto lessonRows =
            Select(QStringLiteral("SELECT COUNT(*) FROM \"lesson\" WHERE \"ID_LESSON\" = ? "
                                  "AND \"ID_STUDENT\" = ? AND \"COURSE\" = ?"),
                   {mark.Lesson, mark.Student, CourseText(mark.Course)});
        // An existing lesson row is left alone, so its DATE and TIME stay those of the first
        // exercise marked in the lesson.
        if (lessonRows.empty() || lessonRows.front().value(0).toInt() == 0) {
            TRecord lesson(Schema::Lesson());
            lesson.SetInteger(QStringLiteral("ID_STUDENT"), mark.Student);
            lesson.SetInteger(QStringLiteral("ID_LESSON"), mark.Lesson);
            lesson.SetText(QStringLiteral("COURSE"), CourseText(mark.Course).toString());
            lesson.SetString(QStringLiteral("STATE"), "P");
            lesson.SetDate(QStringLiteral("DATE"), now.date());
            lesson.SetTime(QStringLiteral("TIME"), now.time());
            InsertRecord(lesson);
        }
        // One row per exercise: a repeated exercise gets its row written afresh.
        Write(QStringLiteral("DELETE FROM \"exercise\" WHERE \"ID_STUDENT\" = ? AND \"COURSE\" = ? "
                             "AND \"ID_LESSON\" = ? AND \"ID_EXERCISE\" = ?"),
              {mark.Student, CourseText(mark.Course), mark.Lesson, mark.Exercise});
        // The new row has the same four key values as the DELETE above, so it must be inserted
        // after it or it would be removed again.
        TRecord exercise(Schema::Exercise());
        exercise.SetInteger(QStringLiteral("ID_STUDENT"), mark.Student);
        exercise.SetInteger(QStringLiteral("ID_LESSON"), mark.Lesson);
        exercise.SetInteger(QStringLiteral("ID_EXERCISE"), mark.Exercise);
        exercise.SetText(QStringLiteral("COURSE"), CourseText(mark.Course).toString());
        exercise.SetString(QStringLiteral("STATE"), "X");
        exercise.SetDate(QStringLiteral("DATE"), now.date());
        exercise.SetTime(QStringLiteral("TIME"), now.time());
        // The record cuts them to the column widths (40, 50 and 8 characters).
        exercise.SetString(QStringLiteral("NAME"), mark.Name);
        exercise.SetString(QStringLiteral("PARAMETERS"), mark.Parameters);
        exercise.SetString(QStringLiteral("TYPE"), mark.Type);
        InsertRecord(exercise);
        // Without a target only the mark is written and the position stays as it is.
        if (advanceTo)
            WriteCoursePosition(mark.Student, mark.Course, *advanceTo);
        guard.Commit();
    }
    CourseTablesChanged();
}

// Stores the given position without comparing it with the current one, so it can also move a
// student back.
void TDM::AdvancePosition(int student, int course, const TCoursePosition& to) {
    {
        TTransactionGuard guard(*this);
        WriteCoursePosition(student, course, to);
        guard.Commit();
    }
    CourseTablesChanged();
}

// Opens no transaction itself. Its callers hold one, which keeps the UPDATE and the INSERT that
// may follow together.
void TDM::WriteCoursePosition(int student, int course, const TCoursePosition& to) {
    const TWriteResult r =
        Write(QStringLiteral("UPDATE \"course\" SET \"ID_LESSON\" = ?, \"ID_EXERCISE\" = ? "
                             "WHERE \"ID_STUDENT\" = ? AND \"ID_COURSE\" = ?"),
              {to.Lesson, to.Exercise, student, course});
    // No row matched, so the course has no position yet. This relies on Rows counting a matched
    // row even when its values do not change, as SQLite does; otherwise a second row would be
    // added.
    if (r.Rows == 0)
        Write(QStringLiteral(
                  "INSERT INTO \"course\" (\"ID_STUDENT\", \"ID_COURSE\", \"ID_LESSON\", \"ID_EXERCISE\") "
                  "VALUES (?, ?, ?, ?)"),
              {student, course, to.Lesson, to.Exercise});
}

// Called after the commit, so that a cursor reading again finds the finished rows. Inactive
// cursors are skipped.
void TDM::CourseTablesChanged() {
    // Written behind the cursors' backs: they read again on their next use.
    for (TTable* t : {&TbCourse, &TbLesson, &TbExercise})
        if (t->Active())
            t->Invalidate();
}

int TDM::LatestPractice(int student) {
    const auto rows = Select(
        QStringLiteral(
            "SELECT MAX(\"ID_PRACTICE\") AS \"ID_PRACTICE\" FROM \"practice\" WHERE \"ID_STUDENT\" = ?"),
        {student});
    return rows.empty() || rows.front().value(0).isNull() ? -1 : rows.front().value(0).toInt();
}

std::optional<TRecord> TDM::PracticeRow(int student, int practice) {
    const TTableDef& def = Schema::Practice();
    const auto rows =
        Select(QStringLiteral("SELECT %1 FROM \"practice\" WHERE \"ID_STUDENT\" = ? AND \"ID_PRACTICE\" = ?")
                   .arg(Columns(def)),
               {student, practice});
    if (rows.empty())
        return std::nullopt;
    return RecordFrom(def, rows.front());
}

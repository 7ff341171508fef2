// What the course pages and the certificate need of the store: where the student stands in each
// course, his done marks, and the figures of his latest exercise.
#pragma once

#include "Record.h"
#include "StoreRows.h"

#include <optional>
#include <vector>

class ICourseStore {
public:
    virtual ~ICourseStore() = default;

    virtual bool Connected() const = 0;
    virtual void FollowLoggedStudent() = 0;
    // The row the student cursor stands on; none when the database is closed or holds no student.
    virtual std::optional<TStudentRow> CurrentStudent() = 0;

    // The student's row in course for `course`; none when he has not chosen that course yet.
    virtual std::optional<TCoursePosition> CoursePosition(int student, int course) = 0;
    // The student follows `course` from now on: his COURSE is set and, for a course new to him, his
    // position row (lesson 1, exercise 1) is created; a course begun before keeps its position.
    virtual void ChooseCourse(int student, int course) = 0;
    // The 1-based exercise positions of one lesson that carry a done mark.
    virtual std::vector<int> DoneExercises(int student, int course, int lesson) = 0;
    // Marks the exercise done (its lesson row is added on the lesson's first mark, its exercise row
    // added or refreshed) and, with `advanceTo`, moves the position there: all or nothing.
    virtual void MarkExerciseDone(const TExerciseMark& mark,
                                  const std::optional<TCoursePosition>& advanceTo) = 0;
    // Moves the student's position in `course`.
    virtual void AdvancePosition(int student, int course, const TCoursePosition& to) = 0;

    // The certificate's figures: the student's latest practice (-1 when none) and its row.
    virtual int LatestPractice(int student) = 0;
    virtual std::optional<TRecord> PracticeRow(int student, int practice) = 0;
};

// Where a student stands in a course and how finishing an exercise moves him on: plain rules on
// 1-based lesson and exercise positions, shared by the course window and its tests.
#pragma once

#include "Scenario.h"

struct TCoursePos {
    int Lesson = 1;
    int Exercise = 1;
    bool operator==(const TCoursePos& o) const { return Lesson == o.Lesson && Exercise == o.Exercise; }
};

// The certificate of lesson `lesson`, exercise `exercise` opens once the position has reached it.
bool CertificateReached(const TCoursePos& position, int lesson, int exercise);

// The position after finishing the exercise at `at`: the next exercise, or the first of the next
// lesson. Complete is set when `at` was the last exercise of the last lesson; Next is then `at`.
struct TAdvance {
    TCoursePos Next;
    bool Complete = false;
};
TAdvance NextCoursePosition(const TCourse& course, const TCoursePos& at);

// True when the position names an exercise of the course.
bool PositionInCourse(const TCourse& course, const TCoursePos& position);

/*
 * Compares and advances positions without keeping state; limits come from the sizes of the lesson
 * and exercise lists, not from the numbers written in the scenario.
 */
#include "CourseProgress.h"

bool CertificateReached(const TCoursePos& position, int lesson, int exercise) {
    // The lesson decides first: 3/1 has reached 2/9, but 2/8 has not.
    return position.Lesson > lesson || (position.Lesson == lesson && position.Exercise >= exercise);
}

TAdvance NextCoursePosition(const TCourse& course, const TCoursePos& at) {
    TAdvance r;
    r.Next = at;
    const int lessons = int(course.Lessons.size());
    // This also keeps the index below valid; an empty course counts as complete.
    if (at.Lesson < 1 || at.Lesson > lessons) {
        r.Complete = true;
        return r;
    }
    const int exercises = int(course.Lessons[size_t(at.Lesson - 1)].Exercises.size());
    if (at.Exercise < exercises) {
        r.Next.Exercise = at.Exercise + 1;
        return r;
    }
    if (at.Lesson < lessons) {
        r.Next = TCoursePos{at.Lesson + 1, 1};
        return r;
    }
    r.Complete = true;
    return r;
}

bool PositionInCourse(const TCourse& course, const TCoursePos& position) {
    if (position.Lesson < 1 || position.Lesson > int(course.Lessons.size()))
        return false;
    const auto& exercises = course.Lessons[size_t(position.Lesson - 1)].Exercises;
    return position.Exercise >= 1 && position.Exercise <= int(exercises.size());
}

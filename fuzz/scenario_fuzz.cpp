// Fuzz target: any bytes as a course scenario file. The parse ends (a course, or the line of the
// first invalid number), every exercise's type is its first parameter, and the position rules stay
// inside the course for every position the course has.
#include "common/TextUtils.h"
#include "course/CourseProgress.h"
#include "course/Scenario.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> lines =
        SplitLines(std::string_view(reinterpret_cast<const char*>(data), size));
    const TScenarioParse p = ParseScenario(lines);
    if (!p.Ok && (p.ErrorLine < 1 || size_t(p.ErrorLine) > lines.size()))
        std::abort();
    const TCourse& course = p.Course;
    for (size_t l = 0; l < course.Lessons.size(); ++l) {
        const TLesson& lesson = course.Lessons[l];
        for (size_t e = 0; e < lesson.Exercises.size(); ++e) {
            const TExercise& ex = lesson.Exercises[e];
            if (ex.Type != ex.Param(1) || ex.Parameters.find('~') != std::string::npos)
                std::abort();
            const TCoursePos at{int(l) + 1, int(e) + 1};
            if (!PositionInCourse(course, at))
                std::abort();
            const TAdvance next = NextCoursePosition(course, at);
            if (next.Complete ? !(next.Next == at) : !(next.Next.Lesson >= at.Lesson))
                std::abort();
            if (!CertificateReached(at, at.Lesson, at.Exercise))
                std::abort();
        }
    }
    return 0;
}

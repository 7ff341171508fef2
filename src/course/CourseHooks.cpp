/*
 * Keeps one program-wide set of hooks, empty until SetCourseHooks replaces it whole.
 */
#include "CourseHooks.h"

namespace {
TCourseHooks& Hooks() {
    static TCourseHooks hooks;
    return hooks;
}
} // namespace

void SetCourseHooks(TCourseHooks hooks) {
    Hooks() = std::move(hooks);
}

const TCourseHooks& CourseHooks() {
    return Hooks();
}

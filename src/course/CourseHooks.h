// The frame's page operations that only the course pages need, set by the frame once it is built
// (the shared ones are in ui/UiContext.h). A member left empty does nothing.
#pragma once

#include <functional>
#include <string>

class TCertificateForm;
class TLessonHtmlForm;

struct TCourseHooks {
    std::function<TLessonHtmlForm*()> ShowLessonHtml;
    std::function<TCertificateForm*()> ShowCertificate;
    std::function<void()> ShowScenarioChooser;
    std::function<void()> ShowCourse;
    // A course step of a game, with its allowed and preferred letter sets (cp1250) and level; left
    // empty while the game is not part of the program.
    std::function<void(const std::string&, const std::string&, int)> StartGallery;
    std::function<void(const std::string&, const std::string&, int)> StartBomber;
};

void SetCourseHooks(TCourseHooks hooks);
const TCourseHooks& CourseHooks();

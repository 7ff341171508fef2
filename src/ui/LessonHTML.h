// The lesson page viewer: a course's HTML exercise, read to the end and confirmed with OK.
#pragma once

#include "ui/HtmlWindowParts.h"
#include "ui/PageForm.h"

class TLessonHtmlForm : public TPageForm {
    Q_OBJECT
public:
    explicit TLessonHtmlForm(const TPageContext& context, QWidget* parent = nullptr);
    TTyHtmlView* View() const { return Parts_.View; }

    // Reports the activity and loads the page (relative to the program folder).
    void ShowLessonPage(const QString& pagePath, const QString& lessonName, const QString& exerciseName);
    bool PageLoaded() const { return Loaded_; }
    // OK: back to the course; reading the page finishes the exercise only when it was shown.
    void EnterButtonClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    THtmlWindowParts Parts_;
    bool Loaded_ = false;
};

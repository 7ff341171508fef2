/*
 * Shows one lesson page in the shared HTML parts and, on OK, goes back to the return page.
 * ShowLessonPage stores in Loaded_ whether the page opened, and EnterButtonClick later uses that
 * to decide if the exercise counts.
 */
#include "LessonHTML.h"

#include "ui/HtmlView.h"
#include "ui/PageContext.h"
#include "ui/help.h"

TLessonHtmlForm::TLessonHtmlForm(const TPageContext& context, QWidget* parent) : TPageForm(context, parent) {
    setObjectName(QStringLiteral("LessonHtmlForm"));
    resize(800, 600);
    Parts_.Build(this, Archive(), QStringLiteral("lessonhtml_bcg.bmp"), QRect(32, 62, 736, 473),
                 QPoint(628, 554), QStringLiteral("LessonHtmlForm"), [this] { EnterButtonClick(); });
    QPalette pal = Parts_.View->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Highlight));
    Parts_.View->setPalette(pal);
}

void TLessonHtmlForm::ShowLessonPage(const QString& pagePath, const QString& lessonName,
                                     const QString& exerciseName) {
    // Reported before loading, so a page that fails to open is still recorded as reached.
    UpdateSession(lessonName, exerciseName);
    Loaded_ = Parts_.View->LoadPage(pagePath);
    if (!Loaded_)
        ShowPageError(Parts_.View, pagePath);
}

void TLessonHtmlForm::showEvent(QShowEvent* event) {
    TPageForm::showEvent(event);
    Parts_.View->setFocus(Qt::OtherFocusReason); // Enter confirms without a click first
}

void TLessonHtmlForm::EnterButtonClick() {
    // Read before navigating, so the decision does not depend on what the page change does to this
    // form.
    const bool finished = Loaded_;
    Context().ShowReturnPage();
    // A page that could not be shown was not read: the exercise is not counted as done.
    if (finished)
        Context().ExerciseFinished();
}

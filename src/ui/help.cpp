/*
 * Shows one HTML page inside the frame: showEvent, and SetPage on a visible window, both go
 * through LoadCurrentPage, which keeps the outcome in Loaded_ and replaces a page that failed with
 * a plain-text notice.
 */
#include "help.h"

#include "common/ProgramFolder.h"
#include "common/translations.h"
#include "ui/HtmlView.h"

#include <QKeyEvent>

void ShowPageError(TTyHtmlView* view, const QString& relativePath) {
    view->setPlainText(Translate("PageNotFound") + "\n" + ProgramFolderPath(relativePath));
}

THelpForm::THelpForm(const TPageContext& context, QWidget* parent) : TPageForm(context, parent) {
    setObjectName(QStringLiteral("HelpForm"));
    resize(800, 600);
    Parts_.Build(this, Archive(), QStringLiteral("help_bcg.bmp"), QRect(32, 62, 736, 473), QPoint(628, 554),
                 QStringLiteral("HelpForm"), [this] { EnterButtonClick(); });
}

void THelpForm::showEvent(QShowEvent* event) {
    TPageForm::showEvent(event);
    // The page the student came from had the keyboard; Enter and Escape must reach this one.
    Parts_.View->setFocus(Qt::OtherFocusReason);
    UpdateSession(Translate("help"));
    LoadCurrentPage();
}

void THelpForm::SetPage(const QString& relativePath) {
    Page_ = relativePath;
    // While hidden only the path is stored; the next showEvent loads it.
    if (isVisible())
        LoadCurrentPage();
}

void THelpForm::LoadCurrentPage() {
    Loaded_ = Parts_.View->LoadPage(Page_);
    if (!Loaded_)
        ShowPageError(Parts_.View, Page_);
}

void THelpForm::keyPressEvent(QKeyEvent* event) {
    // Escape with a modifier held, such as Shift+Escape, goes to the base class; plain Escape
    // stops here, so the base class never handles it too.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        EnterButtonClick();
        return;
    }
    TPageForm::keyPressEvent(event);
}

void THelpForm::EnterButtonClick() {
    CloseToMainMenu();
}

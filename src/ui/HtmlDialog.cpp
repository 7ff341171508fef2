/*
 * Builds a modal window around one HTML page and fits it to its background picture when shown.
 * Callers load the page before exec().
 */
#include "HtmlDialog.h"

#include "common/FreedMemory.h"
#include "common/ProgramFolder.h"
#include "ui/HtmlView.h"
#include "ui/MsgDialog.h"
#include "ui/PageContext.h"
#include "ui/TyImage.h"

THtmlDialog::THtmlDialog(const THtmlDialogLook& look, TZLBArchive* archive, QWidget* parent)
    : QDialog(parent) {
    setObjectName(look.Name);
    // With CustomizeWindowHint only the title is requested, with no system menu or close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(look.Size);
    Parts_.Build(this, archive, look.Background, look.View, look.OK, look.Name, [this] { accept(); });
}

bool THtmlDialog::LoadPage(const QString& pagePath) {
    if (Parts_.View->LoadPage(pagePath))
        return true;
    ShowNotice(ProgramFolderPath(pagePath));
    return false;
}

THtmlDialog::~THtmlDialog() {
    // Runs before Parts_ and the child widgets are destroyed, so the page is still held at this
    // call.
    ReturnFreedMemorySoon();
}

void THtmlDialog::showEvent(QShowEvent* event) {
    const QSize picture = Parts_.Background->PictureSize();
    // Without a picture the size from the look stays. Sizing comes before centring, which needs
    // the final size.
    if (!picture.isEmpty())
        setFixedSize(picture); // the client area takes the picture's size
    CenterOnHost(this, parentWidget());
    QDialog::showEvent(event);
    Parts_.View->setFocus(Qt::OtherFocusReason); // Enter and Escape close it without a click
}

#include "PopUpHelp.h"

#include "common/ProgramFolder.h"
#include "ui/HtmlView.h"
#include "ui/MsgDialog.h"
#include "ui/TyImage.h"
#include "ui/UiContext.h"

TPopUpHelpForm::TPopUpHelpForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Pomoc"));
    resize(600, 400);
    Parts_.Build(this, QStringLiteral("popuphelp_bcg.bmp"), QRect(11, 11, 578, 330), QPoint(426, 355),
                 QStringLiteral("MainForm"), [this] { accept(); });
}

bool TPopUpHelpForm::LoadPage(const QString& pagePath) {
    if (Parts_.View->LoadPage(pagePath))
        return true;
    ShowNotice(ProgramFolderPath(pagePath));
    return false;
}

void TPopUpHelpForm::showEvent(QShowEvent* event) {
    const QImage& picture = Parts_.Background->Picture();
    if (!picture.isNull())
        setFixedSize(picture.size()); // the client area takes the picture's size
    CenterOnHost(this);
    QDialog::showEvent(event);
    Parts_.View->setFocus(Qt::OtherFocusReason); // Enter and Escape close it without a click
}

void ShowPopUpHelp(const QString& pagePath) {
    TPopUpHelpForm form(DialogHost());
    form.LoadPage(pagePath);
    form.exec();
}

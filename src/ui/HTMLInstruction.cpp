#include "HTMLInstruction.h"

#include "common/ProgramFolder.h"
#include "common/translations.h"
#include "ui/HtmlView.h"
#include "ui/MsgDialog.h"
#include "ui/TyImage.h"
#include "ui/UiContext.h"

TMessageForm2::TMessageForm2(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("MessageForm2"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    resize(528, 318);
    Parts_.Build(this, QStringLiteral("instruction_bcg.bmp"), QRect(8, 8, 512, 259), QPoint(359, 276),
                 QStringLiteral("MessageForm2"), [this] { accept(); });
    Parts_.View->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
}

bool TMessageForm2::LoadPage(const QString& pagePath) {
    if (Parts_.View->LoadPage(pagePath))
        return true;
    ShowNotice(ProgramFolderPath(pagePath));
    return false;
}

void TMessageForm2::showEvent(QShowEvent* event) {
    const QImage& picture = Parts_.Background->Picture();
    if (!picture.isNull())
        setFixedSize(picture.size());
    CenterOnHost(this);
    QDialog::showEvent(event);
    Parts_.View->setFocus(Qt::OtherFocusReason); // Enter and Escape close it without a click
}

void ShowInstruction(const QString& titleKey, const QString& pagePath) {
    {
        TMessageForm2 form(DialogHost());
        form.setWindowTitle(Translate(titleKey));
        form.LoadPage(pagePath);
        form.exec();
    }
    if (QWidget* host = DialogHost())
        host->update();
}

/*
 * Shows one help page in a THtmlDialog set up with its own background picture and fixed layout.
 */
#include "PopUpHelp.h"

#include "common/translations.h"
#include "ui/PageContext.h"

TPopUpHelpForm::TPopUpHelpForm(TZLBArchive* archive, QWidget* parent)
    : THtmlDialog({QStringLiteral("MainForm"), QStringLiteral("popuphelp_bcg.bmp"), QSize(600, 400),
                   QRect(11, 11, 578, 330), QPoint(426, 355)},
                  archive, parent) {
    setWindowTitle(Translate("Help"));
}

void ShowPopUpHelp(const TPageContext& context, const QString& pagePath) {
    TPopUpHelpForm form(context.Archive, context.DialogHost);
    form.LoadPage(pagePath);
    // Blocks until the dialog closes, so the form can live on the stack.
    form.exec();
}

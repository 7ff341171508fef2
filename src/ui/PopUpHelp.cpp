/*
 * Shows one help page modally: the form hands fixed settings to THtmlDialog, and ShowPopUpHelp
 * loads the page before exec() blocks.
 */
#include "PopUpHelp.h"

#include "common/translations.h"
#include "ui/UiContext.h"

TPopUpHelpForm::TPopUpHelpForm(QWidget* parent)
    : THtmlDialog({QStringLiteral("MainForm"), QStringLiteral("popuphelp_bcg.bmp"), QSize(600, 400),
                   QRect(11, 11, 578, 330), QPoint(426, 355)},
                  parent) {
    setWindowTitle(Translate("Help"));
}

void ShowPopUpHelp(const QString& pagePath) {
    TPopUpHelpForm form(DialogHost());
    form.LoadPage(pagePath);
    form.exec();
}

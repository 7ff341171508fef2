// The modal pop-up help of the pages: one help page in a small window, closed with OK or Enter.
#pragma once

#include "ui/HtmlDialog.h"

class TPageContext;

class TPopUpHelpForm : public THtmlDialog {
    Q_OBJECT
public:
    TPopUpHelpForm(TZLBArchive* archive, QWidget* parent);
};

// Creates the pop-up help, loads the page, shows it modally and destroys it when it closes.
// Pictures from the context's archive, over its dialog host.
void ShowPopUpHelp(const TPageContext& context, const QString& pagePath);

// The modal pop-up help of the pages: one help page in a small window, closed with OK or Enter.
#pragma once

#include "ui/HtmlDialog.h"

class TPopUpHelpForm : public THtmlDialog {
    Q_OBJECT
public:
    explicit TPopUpHelpForm(QWidget* parent = nullptr);
};

// Creates the pop-up help, loads the page, shows it modally and destroys it when it closes.
void ShowPopUpHelp(const QString& pagePath);

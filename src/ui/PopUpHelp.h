// The modal pop-up help of the pages: one help page in a small window, closed with OK or Enter.
#pragma once

#include "ui/HtmlWindowParts.h"

#include <QDialog>

class TPopUpHelpForm : public QDialog {
    Q_OBJECT
public:
    explicit TPopUpHelpForm(QWidget* parent = nullptr);
    TTyHtmlView* View() const { return Parts_.View; }
    // Loads the page; when it cannot be loaded, a notice names its full path (the window stays empty).
    bool LoadPage(const QString& pagePath);

protected:
    void showEvent(QShowEvent* event) override;

private:
    THtmlWindowParts Parts_;
};

// Creates the pop-up help, loads the page, shows it modally and destroys it when it closes.
void ShowPopUpHelp(const QString& pagePath);

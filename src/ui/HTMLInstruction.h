// The instruction window: an exercise's instructions or the about box, modal, titled with a
// message of the table, closed with OK or Enter.
#pragma once

#include "ui/HtmlWindowParts.h"

#include <QDialog>

class TMessageForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TMessageForm2(QWidget* parent = nullptr);
    TTyHtmlView* View() const { return Parts_.View; }
    bool LoadPage(const QString& pagePath); // a notice names the full path of a missing page

protected:
    void showEvent(QShowEvent* event) override;

private:
    THtmlWindowParts Parts_;
};

// Caption = the message of `titleKey`; shows the page modally, then repaints the frame's page.
void ShowInstruction(const QString& titleKey, const QString& pagePath);

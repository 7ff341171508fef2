// The instruction window: an exercise's instructions or the about box, modal, titled with a
// message of the table, closed with OK or Enter.
#pragma once

#include "ui/HtmlDialog.h"

class TMessageForm2 : public THtmlDialog {
    Q_OBJECT
public:
    explicit TMessageForm2(QWidget* parent = nullptr);
};

// Caption = the message of `titleKey`; shows the page modally, then repaints the frame's page.
void ShowInstruction(const QString& titleKey, const QString& pagePath);

// The instruction window: an exercise's instructions or the about box, modal, titled with a
// message of the table, closed with OK or Enter.
#pragma once

#include "ui/HtmlDialog.h"

class TPageContext;

class TMessageForm2 : public THtmlDialog {
    Q_OBJECT
public:
    TMessageForm2(TZLBArchive* archive, QWidget* parent);
};

// Caption = the message of `titleKey`; shows the page modally, then repaints the frame's page.
// Pictures from the context's archive, over its dialog host.
void ShowInstruction(const TPageContext& context, const QString& titleKey, const QString& pagePath);

// What screen readers learn about the skinned controls: a push button, or a check box with its
// checked state, named by its caption or, where the word is part of the picture, by the message
// table (see AccessibleSkinName).
#pragma once

#include <QString>

class TSkinnedControl;

// Registers the skinned controls' accessible interfaces with Qt; the controls call it when they
// are made, the first call does the work.
void InstallSkinnedAccessibility();

// The name a screen reader speaks for `control`: its accessible name when a page gave one, else
// its caption (without the accelerator mark), else the message table's text under the control's
// face key ("AccBtnOK"), else the text under "Acc" and its object name. Empty when none of these
// exists (a missing key never becomes the name).
QString AccessibleSkinName(const TSkinnedControl& control);

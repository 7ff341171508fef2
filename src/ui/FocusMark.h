// The focus mark of controls whose style draws none (lists, HTML views): a ring around the control
// while it has the keyboard focus, so that a student who moves with Tab sees where the keys go.
#pragma once

class QWidget;

// The ring belongs to `control` (it goes with it); it is drawn in the page's text colour.
void AddFocusMark(QWidget* control);

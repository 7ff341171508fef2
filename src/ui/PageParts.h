// What the drawn pages share in their behaviour: arrow keys for a page's list, and text fitted into
// a label. The labels themselves come from the label builder (PageLabel.h).
#pragma once

#include "ui/PageLabel.h"

class QLabel;
class QListWidget;

// Moves a list's current row `step` rows on, as its own arrow keys would; nothing at either end. A
// page that answers the arrows for its list calls this rather than passing the key on: the list
// ignores an arrow at its end, and the ignored key would climb back to the page, which would pass
// it on again without end.
void StepListRow(QListWidget* list, int step);

// Shows `text` in a label (word-wrapped or not, as the label is), in a smaller font when that is
// what it takes to show it whole within the label (down to `minPixelSize`; the full text is also the tooltip
// then). The size the page's style gives the label is where it starts, every time.
void FitWrappedText(QLabel* label, const QString& text, int minPixelSize = 9);

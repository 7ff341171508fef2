// What the drawn pages share in their look: the page font and labels that show data as plain text.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QLabel;
class QListWidget;
class QWidget;

// The pages' typeface at a pixel size.
QFont PageFont(int pixelSize, bool bold = false);
// A plain-text label at `geometry`, named `name`; its look is left to the page (a style sheet).
QLabel* MakePlainLabel(QWidget* parent, const QString& name, const QString& text, const QRect& geometry);
// A plain-text label (names and titles come from data files), vertically centred, in the given font
// and ink (set through the palette).
QLabel* MakePageLabel(QWidget* parent, const QString& name, const QString& text, const QRect& geometry,
                      Qt::Alignment align, const QFont& font, const QColor& colour);

// Moves a list's current row `step` rows on, as its own arrow keys would; nothing at either end. A
// page that answers the arrows for its list calls this rather than passing the key on: the list
// ignores an arrow at its end, and the ignored key would climb back to the page, which would pass
// it on again without end.
void StepListRow(QListWidget* list, int step);

// Shows `text` in a label (word-wrapped or not, as the label is), in a smaller font when that is
// what it takes to show it whole within the label (down to `minPixelSize`; the full text is also the tooltip
// then). The size the page's style gives the label is where it starts, every time.
void FitWrappedText(QLabel* label, const QString& text, int minPixelSize = 9);

// What the drawn pages share in their look: the page font and labels that show data as plain text.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QLabel;
class QWidget;

// The pages' typeface at a pixel size.
QFont PageFont(int pixelSize, bool bold = false);
// A plain-text label at `geometry`, named `name`; its look is left to the page (a style sheet).
QLabel* MakePlainLabel(QWidget* parent, const QString& name, const QString& text, const QRect& geometry);
// A plain-text label (names and titles come from data files), vertically centred, in the given font
// and ink (set through the palette).
QLabel* MakePageLabel(QWidget* parent, const QString& name, const QString& text, const QRect& geometry,
                      Qt::Alignment align, const QFont& font, const QColor& colour);

// The label builder of the drawn pages: the page font, and labels that show data as plain text
// (names and titles come from data files and the database, never as HTML).
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QLabel;
class QWidget;

// The pages' typeface at a pixel size; the game pages keep the "Arial" of their design.
QFont PageFont(int pixelSize, bool bold = false, const QString& family = QStringLiteral("DejaVu Sans"));

// A plain-text label at `geometry`, named `name`; its look is left to the page (a style sheet). A
// geometry of width 0 takes the text's own width; an alignment, if given, is vertically centred.
QLabel* MakePlainLabel(QWidget* parent, const QString& name, const QString& text, const QRect& geometry,
                       Qt::Alignment align = {});
// The same for a label of the page's own class, made by the page.
QLabel* DressPlainLabel(QLabel* label, const QString& name, const QString& text, const QRect& geometry,
                        Qt::Alignment align = {});

// How a page label gets its ink: through its palette, or, on a page whose style sheet colours every
// label, through a sheet of its own (which wins over the page's).
enum class TInk { Palette, OwnSheet };
// A plain-text label, vertically centred, in the given font and ink.
QLabel* MakePageLabel(QWidget* parent, const QString& name, const QString& text, const QRect& geometry,
                      Qt::Alignment align, const QFont& font, const QColor& colour, TInk ink = TInk::Palette);

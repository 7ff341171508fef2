// What the three course pages share in their look: the fonts and inks of the drawn panels, labels
// that show data as plain text, and skinned buttons.
#pragma once

#include "ui/PageParts.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QRect>
#include <QString>

class QWidget;
class TPageForm;
class TTyButton;
class TTyImage;

namespace coursepage {

inline const QColor kInk(0x1b, 0x2f, 0x4a);
inline const QColor kInkSoft(0x4a, 0x62, 0x80);
inline const QColor kNavy(0x00, 0x00, 0x80);
inline const QColor kRed(0xc0, 0x10, 0x10);

using ::PageFont;
QLabel* MakeLabel(QWidget* parent, const QString& name, const QRect& geometry, const QFont& font,
                  const QColor& colour, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
// A button with the faces "<prefix>_up.bmp" and "<prefix>_over.bmp" of the interface archive.
TTyButton* MakeButton(TPageForm* parent, const QString& name, const QString& prefix, const QRect& geometry);

} // namespace coursepage

// The skinned-button builder: a TTyButton with its faces named from one prefix of the interface
// archive, the way every page makes its buttons.
#pragma once

#include <QRect>
#include <QString>

class QWidget;
class TTyButton;
class TZLBArchive;

// Which faces a button has: up, down and hot ("<prefix>_up.bmp", "_down.bmp", "_over.bmp"), or those
// and a greyed one ("_disabled.bmp") for a button that can be switched off.
enum class TButtonFaces { UpDownOver, WithDisabled };

// A button named `name` at `geometry` (its size follows its faces once they load).
TTyButton* MakeSkinButton(QWidget* parent, const QString& name, const QString& prefix, const QRect& geometry,
                          TZLBArchive* archive, TButtonFaces faces = TButtonFaces::UpDownOver);

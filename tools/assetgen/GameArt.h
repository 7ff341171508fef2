// Pieces of the games' pictures (gallery and bomber): the region buttons, a rounded face with a glyph and a
// caption in three faces — idle "zga", hot "zap", pressed "zap-in" — on the pure green transparent colour.
#pragma once

#include "Wording.h"

#include <QImage>
#include <QString>
#include <vector>

namespace assets {

enum class TGameFace { Idle, Hot, Pressed };

struct TGameButton {
    const char* Name;    // "pauza" -> "button-pauza-zga.bmp", ...
    const char* Caption; // Polish, through the wording
    QString Glyph;
};

// One face, `width` x 26 program pixels (at the pass's scale).
QImage GameButtonFace(int width, const QString& caption, const QString& glyph, TGameFace face);

// Writes the three faces of every button whose caption the language needs below `folder` (ending
// in "/", the language's folder already in it): folder + "button-<name>-zga.bmp" and so on.
void WriteGameButtons(const TWording& wording, const QString& folder, int width,
                      const std::vector<TGameButton>& buttons);

} // namespace assets

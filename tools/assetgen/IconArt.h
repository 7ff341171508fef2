// The program's icon for the desktop: the orange key cap with a "T" of the title band, as PNG at
// the usual sizes and as SVG, both from one description so they cannot differ.
#pragma once

#include <QString>

namespace assets {

// Writes <folder>/<n>x<n>/apps/<id>.png for n = 48, 128, 256 and <folder>/scalable/apps/<id>.svg
// (the layout of an icon theme's folder); exits the program with a message on failure.
void DrawIcons(const QString& folder, const QString& id);

} // namespace assets

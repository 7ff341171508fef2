// The house colours of the drawn pages, and the style-sheet rules the pages with ordinary controls
// share: every colour a page writes is named here, so a page's look changes in one place.
#pragma once

#include <QColor>
#include <QString>

namespace house {

inline const QColor kInk(0x1b, 0x2f, 0x4a);         // text
inline const QColor kInkSoft(0x4a, 0x62, 0x80);     // captions beside figures, hints
inline const QColor kHeading(0x17, 0x37, 0x5e);     // headings and group titles
inline const QColor kAccent(0x1d, 0x4a, 0x8a);      // emphasis, the speed figures, selection
inline const QColor kBlue(0x24, 0x5b, 0x93);        // a focused field's frame
inline const QColor kLightBlue(0x3f, 0x7f, 0xc1);   // a focused list's selection
inline const QColor kChartBlue(0x3d, 0x85, 0xd9);   // the drawn bar pictures
inline const QColor kRule(0xb4, 0xc7, 0xdd);        // frames and rules
inline const QColor kGrid(0xdd, 0xe6, 0xf0);        // a chart's grid
inline const QColor kViewBorder(0xd3, 0xdf, 0xed);  // the frame of a page view or a note
inline const QColor kFieldBorder(0x9d, 0xb3, 0xcc); // the frame of a text field
inline const QColor kPanel(0xf6, 0xf9, 0xfd);       // group boxes and chart panels
inline const QColor kHover(0xe6, 0xee, 0xf7);       // a list row under the mouse
inline const QColor kStripe(0xee, 0xf4, 0xfb);      // every other row of a table
inline const QColor kBadge(0xea, 0xf2, 0xfc);       // the level badges
inline const QColor kDisabledInk(0x8a, 0x9b, 0xb0); // a control that cannot be used now
inline const QColor kInfoInk(0x3b, 0x55, 0x78);     // the text of a note
inline const QColor kInfoMark(0xf5, 0xa6, 0x23);    // the mark beside a note
inline const QColor kLetters(0xa8, 0x5f, 0x05);     // letter sets
inline const QColor kOrange(0xf0, 0x8c, 0x00);      // the brand's orange
inline const QColor kAmber(0xd9, 0x7a, 0x06);       // the accuracy figures
// The keyboard focus mark on the skinned controls: amber at 90 % (alpha-red-green-blue, straight).
inline constexpr unsigned kFocusInk = 0xe6ffc21au;
inline const QColor kHintBorder(0xd9, 0xa4, 0x00); // the lesson's hint box
inline const QColor kHintFill(0xff, 0xfb, 0xe6);
inline const QColor kFocusRing(0xff, 0xc2, 0x1a, 0xe6); // the ring round a focused skinned control
inline const QColor kBackdrop(0x14, 0x2f, 0x52);        // the frame's dark backdrop round a smaller page
inline const QColor kSwatchBorder(0x5c, 0x6f, 0x86);
inline const QColor kWarnInk(0x9b, 0x1c, 0x1c); // a notice that something went wrong
inline const QColor kWarnFill(0xfd, 0xec, 0xea);
inline const QColor kWarnBorder(0xe8, 0xa5, 0xa0);
inline const QColor kNavy(0x00, 0x00, 0x80); // links and the course's own texts
inline const QColor kRed(0xc0, 0x10, 0x10);  // the course's warnings

// `colour` seen through: alpha 0 (none of it) to 255 (all of it).
inline QColor Tint(const QColor& colour, int alpha) {
    QColor c(colour);
    c.setAlpha(alpha);
    return c;
}

// `rules` with every "@name" of a colour above ("@ink", "@heading", ...) put in as "#rrggbb".
QString Sheet(const char* rules);

// The rules every page with ordinary controls shares: labels in the house ink, group boxes framed
// on the panel colour with their title across the frame, radio buttons and check boxes in the
// labels' size (greyed when they cannot be used).
QString PageSheet();

} // namespace house

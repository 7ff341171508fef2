// The interface archive's pictures: page backgrounds, button and tab faces, the main menu's hint
// screens and the course state icons, all in one palette (navy title band, light blue pages,
// white panels, blue pill buttons with an orange hover ring).
#include "AssetKit.h"
#include "Wording.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <tuple>
#include <vector>

namespace assets {
namespace {

// Draws the interface's bitmaps with QPainter and saves them as .bmp files under one folder
// prefix. DrawInterface drives it all: it draws the wordless pictures once, then the worded ones
// for each TWording, and passes the target folder through the shared variable Dir, which the save
// helpers read. Page pictures are built in layers, with PageBase first, then panels, shelf lines
// and details, and are saved last. Buttons and tabs are drawn once per state on a canvas,
// flattened onto a matte colour, and stored under a prefix plus a state suffix. The layer helpers
// open their own painter, so a caller must end its painter before calling one.
const QString Base = QStringLiteral("interface/");
// Where the pictures being drawn go: Base, or Base + "en/" while the English ones are drawn.
QString Dir = Base;

// The state of a push button. It picks the colours in ButtonTones, the geometry in ButtonFace and
// ArrowFace, and the file suffix in WriteButton and DrawWordless, so a new state has to be added
// in all of these places.
enum class Face { Up, Over, Down, Disabled };
// Two independent properties folded into one value: chosen or not, and under the mouse or not.
// TabFace splits them again into `checked` and `hot`; OverCheck sets both.
enum class Tab { Out, Over, Check, OverCheck };
enum class Scheme { Blue, Red };

// ---------------------------------------------------------------------------------------------
// Text helpers

// The largest font (down to 9 px) in which `text` fits `width`.
QFont FitFont(const QString& text, int pixelSize, bool bold, int width) {
    // Starts at the wanted size and steps down one pixel at a time while the text is too wide. The
    // loop ends at 9 px even if the text is still wider than `width`, so a very long caption can
    // stick out. A starting size of 9 or less comes back unchanged.
    QFont f = Sans(pixelSize, bold);
    while (f.pixelSize() > 9 && QFontMetrics(f).horizontalAdvance(text) > width)
        f.setPixelSize(f.pixelSize() - 1);
    return f;
}

// Draws the text twice, the shadow one pixel lower and then the ink over it, so the order matters.
// A dark shadow lifts light text off the face; the whitish one of disabled buttons and tabs makes
// dark text look engraved. The caller sets the font beforehand, and the painter is left with the
// ink as its pen.
void DrawShadowedText(QPainter& p, const QRectF& r, const QString& text, const QColor& ink,
                      const QColor& shadow, int flags = Qt::AlignCenter) {
    p.setPen(shadow);
    p.drawText(r.translated(0, 1), flags, text);
    p.setPen(ink);
    p.drawText(r, flags, text);
}

// ---------------------------------------------------------------------------------------------
// Buttons

struct Tones {
    // `top` and `bottom` are the two ends of the body's vertical gradient, and `lip` is the edge
    // visible beneath a raised button. `shadow` carries its own alpha, as it is painted straight
    // over the body.
    QColor top, bottom, border, lip, ink, shadow;
};

// Each enabled state has a red and a blue set. Disabled leaves the switch and takes the one grey
// set at the end, so a disabled button looks the same in both schemes. The pressed sets run from
// dark to lighter, the reverse of the raised ones, which makes the face look hollow.
Tones ButtonTones(Scheme s, Face f) {
    const bool red = s == Scheme::Red;
    switch (f) {
    case Face::Up:
        return red ? Tones{QColor(0xe8, 0x6a, 0x5c),
                           QColor(0xc2, 0x3b, 0x2e),
                           QColor(0x8f, 0x26, 0x1c),
                           QColor(0x86, 0x22, 0x19),
                           Qt::white,
                           QColor(0, 0, 0, 110)}
                   : Tones{pal::BlueLight,           pal::Blue, pal::BlueDark,
                           QColor(0x17, 0x3b, 0x70), Qt::white, QColor(0, 0, 0, 110)};
    case Face::Over:
        return red ? Tones{QColor(0xf6, 0x8d, 0x80),
                           QColor(0xd8, 0x4c, 0x3e),
                           pal::Accent,
                           QColor(0x86, 0x22, 0x19),
                           Qt::white,
                           QColor(0, 0, 0, 90)}
                   : Tones{QColor(0x86, 0xc0, 0xfa),
                           QColor(0x3d, 0x85, 0xd9),
                           pal::Accent,
                           QColor(0x17, 0x3b, 0x70),
                           Qt::white,
                           QColor(0, 0, 0, 90)};
    case Face::Down:
        return red ? Tones{QColor(0x9c, 0x2a, 0x20), QColor(0xc9, 0x45, 0x37), QColor(0x7a, 0x1e, 0x15),
                           QColor(0, 0, 0, 0),       QColor(0xfb, 0xe6, 0xe3), QColor(0, 0, 0, 120)}
                   : Tones{QColor(0x1a, 0x46, 0x86), QColor(0x2d, 0x69, 0xbb), QColor(0x12, 0x33, 0x63),
                           QColor(0, 0, 0, 0),       QColor(0xe3, 0xee, 0xfb), QColor(0, 0, 0, 120)};
    case Face::Disabled:
        break;
    }
    return Tones{QColor(0xe2, 0xe7, 0xed), QColor(0xc3, 0xcb, 0xd5), pal::GrayDark,
                 QColor(0xa3, 0xac, 0xb7), QColor(0x8b, 0x96, 0xa3), QColor(255, 255, 255, 160)};
}

// A pill-shaped push button face. Up, over and disabled stand on a 3-pixel lip; the pressed face
// has sunk onto it, so pressing visibly moves the button down.
QImage ButtonFace(int w, int h, const QString& caption, Face face, Scheme scheme = Scheme::Blue,
                  const QString& glyph = QString(), const QColor& matte = PageColorAt(540)) {
    const Tones t = ButtonTones(scheme, face);
    const int lip = 3;
    QImage img = Canvas(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const bool down = face == Face::Down;
    // The body is 3 pixels shorter than the picture, and pressing moves it by just that much. With
    // h = 38 it is 34 high: raised it spans y 0.5 to 34.5 with the lip reaching 37.5, pressed it
    // spans 3.5 to 37.5. The bottom edge therefore stays put while the face sinks. The half pixels
    // put a one-pixel border on pixel centres, which keeps its straight parts sharp.
    const QRectF body(0.5, down ? lip + 0.5 : 0.5, w - 1.0, h - lip - 1.0);
    const double radius = body.height() / 2.0;

    if (!down) { // the lip under the body
        p.setPen(Qt::NoPen);
        p.setBrush(t.lip);
        p.drawRoundedRect(body.translated(0, lip), radius, radius);
    }
    QLinearGradient g(body.topLeft(), body.bottomLeft());
    g.setColorAt(0, t.top);
    g.setColorAt(1, t.bottom);
    p.setBrush(g);
    p.setPen(QPen(t.border, face == Face::Over ? 2.0 : 1.0));
    // A pen is centred on its path, so the 2-pixel hover ring needs the path moved in by half a
    // pixel. The left edge then lies at x = 1 and the ring covers 0 to 2; without the inset its
    // outer part would be cut off at the picture's edge.
    p.drawRoundedRect(face == Face::Over ? body.adjusted(0.5, 0.5, -0.5, -0.5) : body, radius, radius);

    // Gloss on the upper half (a dimmer one when pressed, an inner shadow instead).
    const QRectF gloss = body.adjusted(3, 2, -3, -body.height() / 2.0);
    // The gloss covers the upper half of the body, inset 3 pixels at the sides and 2 at the top.
    // On a body 34 high it is 15 high, with end radius 7.5. A pressed face fades from dark to
    // nothing instead of carrying a highlight.
    QLinearGradient gg(gloss.topLeft(), gloss.bottomLeft());
    if (down) {
        gg.setColorAt(0, QColor(0, 0, 0, 70));
        gg.setColorAt(1, QColor(0, 0, 0, 0));
    } else {
        gg.setColorAt(0, QColor(255, 255, 255, face == Face::Disabled ? 120 : 110));
        gg.setColorAt(1, QColor(255, 255, 255, 10));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(gg);
    p.drawRoundedRect(gloss, gloss.height() / 2.0, gloss.height() / 2.0);

    QRectF textRect = body;
    if (!glyph.isEmpty()) {
        // The glyph's disc is sized from the body with 5 pixels free above and below. For a 150 x
        // 38 button it is 24 across and ends at x = 30.5, so the caption gets 32.5 to 139.5 and is
        // centred in that space, not in the whole button. The glyph's own font is int(24 * 0.7) =
        // 16 px.
        const double d = body.height() - 10;
        const QRectF circle(body.left() + 6, body.top() + 5, d, d);
        p.setBrush(face == Face::Disabled ? QColor(255, 255, 255, 90) : QColor(255, 255, 255, 55));
        p.setPen(QPen(face == Face::Disabled ? QColor(255, 255, 255, 120) : QColor(255, 255, 255, 90), 1));
        p.drawEllipse(circle);
        p.setFont(Sans(int(d * 0.7), true));
        DrawShadowedText(p, circle, glyph, t.ink, t.shadow);
        textRect.setLeft(circle.right() + 2);
        textRect.setRight(body.right() - 10);
    }
    // Adds a one-pixel shift to the right to the downward move the text already has from the body,
    // so the caption seems to be pushed in along with the face.
    if (down)
        textRect.translate(1, 0);
    // The 12 pixels taken off keep the caption clear of the rounded ends. A 150-pixel button
    // offers 149 - 12 = 137 pixels without a glyph and 107 - 12 = 95 with one, so the same caption
    // may come out smaller beside a glyph.
    p.setFont(FitFont(caption, 14, true, int(textRect.width()) - 12));
    DrawShadowedText(p, textRect, caption, t.ink, t.shadow);
    // The painter has to finish before the picture is passed on, since a QImage should not be
    // copied or read while a painter is still active on it.
    p.end();
    return FlattenOnKey(img, matte);
}

// Saves the four states next to each other in the current Dir: prefix "BtnOK" gives BtnOK_up.bmp,
// BtnOK_over.bmp, BtnOK_down.bmp and BtnOK_disabled.bmp. The matte is left at ButtonFace's
// default.
void WriteButton(const QString& prefix, int w, int h, const QString& caption, Scheme scheme = Scheme::Blue,
                 const QString& glyph = QString()) {
    const std::pair<Face, const char*> faces[] = {
        {Face::Up, "_up"}, {Face::Over, "_over"}, {Face::Down, "_down"}, {Face::Disabled, "_disabled"}};
    for (const auto& [face, suffix] : faces)
        SaveBmp(ButtonFace(w, h, caption, face, scheme, glyph), Dir + prefix + suffix + ".bmp");
}

// A small round arrow button (chart paging).
QImage ArrowFace(int size, bool left, Face face) {
    const Tones t = ButtonTones(Scheme::Blue, face);
    QImage img = Canvas(size, size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const bool down = face == Face::Down;
    const int lip = 2;
    // The same sinking geometry as in ButtonFace, with a 2-pixel lip. At size 32 the body is 31
    // wide and 29 high, so the button is very slightly flattened; raised it ends at y = 29.5 with
    // the lip at 31.5, pressed it ends at 31.5 itself.
    const QRectF body(0.5, down ? lip + 0.5 : 0.5, size - 1.0, size - lip - 1.0);
    if (!down) {
        p.setPen(Qt::NoPen);
        p.setBrush(t.lip);
        p.drawEllipse(body.translated(0, lip));
    }
    QLinearGradient g(body.topLeft(), body.bottomLeft());
    g.setColorAt(0, t.top);
    g.setColorAt(1, t.bottom);
    p.setBrush(g);
    p.setPen(QPen(t.border, face == Face::Over ? 2.0 : 1.0));
    p.drawEllipse(body.adjusted(0.5, 0.5, -0.5, -0.5));
    const QPointF c = body.center();
    const double s = body.height() * 0.22;
    QPainterPath arrow;
    // One triangle serves both directions: `dir` mirrors the x offsets about the centre. The tip
    // lies 1.1 s out and the base 0.7 s back, which at size 32 (s = 6.38) is about 7 and 4.5
    // pixels.
    const double dir = left ? -1 : 1;
    arrow.moveTo(c.x() + dir * s * 1.1, c.y());
    arrow.lineTo(c.x() - dir * s * 0.7, c.y() - s * 1.2);
    arrow.lineTo(c.x() - dir * s * 0.7, c.y() + s * 1.2);
    arrow.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(t.ink);
    p.drawPath(arrow);
    p.end();
    // The matte here is the panel colour, where push buttons and tabs use a page colour. An arrow
    // placed on any other ground would show a rim at its smoothed edge.
    return FlattenOnKey(img, pal::Panel);
}

// ---------------------------------------------------------------------------------------------
// Tabs (two-state boxes of the tab strips): they stand on the page just above a white panel.

QImage TabFace(int w, int h, const QString& caption, Tab tab) {
    QImage img = Canvas(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const bool checked = tab == Tab::Check || tab == Tab::OverCheck;
    const bool hot = tab == Tab::Over || tab == Tab::OverCheck;
    // Both forms end at h - 0.5 and only the top differs. In a 45-pixel picture a plain tab spans
    // y 4.5 to 44.5 and the chosen one 0.5 to 44.5, so the chosen tab stands 4 pixels taller on
    // the same base line.
    const QRectF r(1.5, checked ? 0.5 : 4.5, w - 3.0, h - (checked ? 1.0 : 5.0));
    // Corner sizes: wide curves at the top and slight ones at the foot. The outline runs clockwise
    // from the lower left, and each quadTo uses the rectangle's true corner as its control point.
    const double top = 10, bottom = 3;
    QPainterPath shape;
    shape.moveTo(r.left(), r.bottom() - bottom);
    shape.lineTo(r.left(), r.top() + top);
    shape.quadTo(r.left(), r.top(), r.left() + top, r.top());
    shape.lineTo(r.right() - top, r.top());
    shape.quadTo(r.right(), r.top(), r.right(), r.top() + top);
    shape.lineTo(r.right(), r.bottom() - bottom);
    shape.quadTo(r.right(), r.bottom(), r.right() - bottom, r.bottom());
    shape.lineTo(r.left() + bottom, r.bottom());
    shape.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - bottom);
    shape.closeSubpath();

    QLinearGradient g(r.topLeft(), r.bottomLeft());
    if (checked) {
        g.setColorAt(0, hot ? QColor(0xfb, 0xfd, 0xff) : Qt::white);
        // The chosen tab ends in pure white, so it runs into the white panel below it; the other
        // tabs end in a blue-grey and stay behind.
        g.setColorAt(1, Qt::white);
    } else if (hot) {
        g.setColorAt(0, QColor(0xf6, 0xf9, 0xfd));
        g.setColorAt(1, QColor(0xd6, 0xe4, 0xf3));
    } else {
        g.setColorAt(0, QColor(0xdc, 0xe6, 0xf1));
        g.setColorAt(1, QColor(0xbf, 0xcf, 0xe2));
    }
    p.setBrush(g);
    p.setPen(QPen(hot && !checked ? pal::BlueLight : pal::PanelBorder, 1));
    p.drawPath(shape);

    // Accent stripe along the top edge: full for the chosen tab, a hint of it under the mouse.
    if (checked || hot) {
        // The stripe is a plain rectangle, so the clip to the tab's outline is what rounds its
        // ends. The restore drops the clip again before the caption is drawn.
        p.save();
        p.setClipPath(shape);
        QColor stripe = checked ? (hot ? pal::AccentLight : pal::Accent)
                                : QColor(pal::Accent.red(), pal::Accent.green(), pal::Accent.blue(), 150);
        p.fillRect(QRectF(r.left(), r.top(), r.width(), checked ? 4 : 3), stripe);
        p.restore();
    }
    p.setFont(FitFont(caption, 13, true, w - 16));
    const QColor ink = checked ? (hot ? pal::Blue : pal::Navy) : (hot ? pal::Ink : pal::InkSoft);
    // Moving only the upper edge shifts the centred caption by half that amount. For a 45-pixel
    // tab the text centre is y 24 when chosen and 25 otherwise, so the caption rises by one pixel
    // while the tab's top rises by four.
    DrawShadowedText(p, r.adjusted(0, checked ? 3 : 1, 0, 0), caption, ink, QColor(255, 255, 255, 170));
    p.end();
    return FlattenOnKey(img, PageColorAt(70));
}

// The height is fixed at 45 for every tab strip; only the width varies. The four suffixes name the
// combinations of chosen and hovered, and the files go to the current Dir.
void WriteTab(const QString& prefix, int w, const QString& caption) {
    const std::pair<Tab, const char*> faces[] = {
        {Tab::Out, "_out"}, {Tab::Over, "_over"}, {Tab::Check, "_check"}, {Tab::OverCheck, "_overcheck"}};
    for (const auto& [tab, suffix] : faces)
        SaveBmp(TabFace(w, 45, caption, tab), Dir + prefix + suffix + ".bmp");
}

// ---------------------------------------------------------------------------------------------
// Pages

// A small orange key cap with a "T": the program's mark.
void DrawMark(QPainter& p, const QRectF& r) {
    // Saves and restores the painter, so the caller's pen, brush, font and hints survive the call.
    // All proportions follow `r`: the darker base sits 8 % of the height lower and the letter is
    // 66 % of it, which gives 17 px for the 26-pixel mark of the title band. The base therefore
    // reaches a little below `r`.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xa8, 0x62, 0x05));
    p.drawRoundedRect(r.translated(0, r.height() * 0.08), r.width() * 0.22, r.width() * 0.22);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, pal::AccentLight);
    g.setColorAt(1, pal::Accent);
    p.setBrush(g);
    p.drawRoundedRect(r, r.width() * 0.22, r.width() * 0.22);
    p.setFont(Sans(int(r.height() * 0.66), true));
    p.setPen(QColor(0x5a, 0x33, 0x00));
    p.drawText(r.translated(0, 1), Qt::AlignCenter, QStringLiteral("T"));
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, QStringLiteral("T"));
    p.restore();
}

// Soft gradient, a few faint circles for depth and, with a title, the navy title band.
QImage PageBase(int w, int h, const QString& title, int band = 40) {
    QImage img = OpaqueCanvas(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, pal::PageTop);
    g.setColorAt(1, pal::PageBottom);
    p.fillRect(QRect(0, 0, w, h), g);

    // Positions are fractions of the page's width and height, while the radius is a fraction of
    // the longer side, so the circles stay round on any page shape. The first one on an 800 x 600
    // page is centred at 688, 120 with radius 176.
    struct Bubble {
        double x, y, r;
        int a;
    };
    const Bubble bubbles[] = {
        {0.86, 0.20, 0.22, 28}, {0.97, 0.55, 0.12, 22}, {0.06, 0.92, 0.18, 24}, {0.40, 1.02, 0.10, 16}};
    for (const Bubble& b : bubbles) {
        const QPointF c(b.x * w, b.y * h);
        const double rr = b.r * std::max(w, h);
        QRadialGradient rg(c, rr);
        // `a` is the alpha at 70 % of the radius, and the centre gets three times as much: 28
        // gives 84, 28 and then 0 at the rim. An `a` above 85 would push the centre past the limit
        // of 255.
        rg.setColorAt(0, QColor(255, 255, 255, b.a * 3));
        rg.setColorAt(0.7, QColor(255, 255, 255, b.a));
        rg.setColorAt(1, QColor(255, 255, 255, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(rg);
        p.drawEllipse(c, rr, rr);
    }

    // An empty title or a band of 0 leaves the page without any heading; the main menu, the lesson
    // page and the small help pages rely on this. With the default band of 40 the accent line
    // takes rows 40 and 41 and its shadow row 42, so content has to start at 43 or lower.
    if (!title.isEmpty() && band > 0) {
        QLinearGradient bg(0, 0, 0, band);
        bg.setColorAt(0, pal::NavyLight);
        bg.setColorAt(1, pal::Navy);
        p.fillRect(QRect(0, 0, w, band), bg);
        p.fillRect(QRect(0, band, w, 2), pal::Accent);
        p.fillRect(QRect(0, band + 2, w, 1), QColor(0, 0, 0, 40));
        // The mark leaves 14 pixels of the band free: for 40 it is 26 square, from y 6 to 32, and
        // the program's name starts at x = 46.
        const int mark = band - 14;
        DrawMark(p, QRectF(10, 6, mark, mark));
        p.setFont(Sans(16, true));
        p.setPen(Qt::white);
        p.drawText(QRect(mark + 20, 0, 200, band), Qt::AlignVCenter | Qt::AlignLeft,
                   QStringLiteral("Typoria 2"));
        p.setFont(Sans(15, false));
        p.setPen(QColor(0xcf, 0xe2, 0xf7));
        p.drawText(QRect(0, 0, w - 16, band), Qt::AlignVCenter | Qt::AlignRight, title);
    }
    p.end();
    return img;
}

// A white panel with a soft shadow.
void DrawPanel(QImage& img, const QRect& r, int radius = 10) {
    // Works through a painter of its own, so no other painter may be active on `img` during the
    // call. The panel is drawn after its shadow and covers the middle of it.
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Six nearly transparent shapes, largest first, overlap so that the shade grows denser towards
    // the panel. The largest one reaches 4 pixels above the panel, 5 to each side and 7 below,
    // which makes the light seem to come from above. Neighbouring layers need that much room.
    for (int i = 6; i >= 1; --i) {
        p.setBrush(QColor(0x1b, 0x2f, 0x4a, 7));
        p.drawRoundedRect(QRectF(r).adjusted(-i + 1, -i + 2, i - 1, i + 1), radius + i, radius + i);
    }
    p.setBrush(pal::Panel);
    p.setPen(QPen(pal::PanelBorder, 1));
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

// A thin bar behind a page's bottom buttons.
void DrawButtonShelf(QImage& img, int y, int h = 56) {
    QPainter p(&img);
    // The width comes from ProgramSize, not from img.width(), which counts real pixels. The
    // pictures are also drawn at twice the pixels, and there the two need not agree.
    const int w = ProgramSize(img).width();
    // A light line directly over a blue-grey one reads as a shallow groove across the full width
    // of the page.
    p.fillRect(QRect(0, y, w, 1), QColor(255, 255, 255, 160));
    p.fillRect(QRect(0, y + 1, w, 1), QColor(0x9d, 0xb3, 0xcc, 120));
    (void)h;
}

void SavePage(const QImage& img, const QString& name) {
    SaveBmp(img, Dir + name);
}

// Tab pages: band, white panel under the tab strip, button shelf.
QImage TabbedPage(int w, int h, const QString& title) {
    // For 800 x 600 the panel is 720 wide and runs from y 92 to 516, with the shelf line at 522.
    // The 84 and 78 at the bottom belong together: their difference is the 6-pixel gap between
    // panel and shelf.
    QImage img = PageBase(w, h, title);
    DrawPanel(img, QRect(40, 92, w - 80, h - 92 - 84));
    DrawButtonShelf(img, h - 78);
    return img;
}

// A page that frames an HTML view at `view`.
QImage ViewPage(int w, int h, const QString& title, const QRect& view, int band = 40) {
    // The panel is larger than the view by the margin `m` on each side. For the view at 32, 62 of
    // 736 x 473 it runs from y 54 to 543, so it clears the title band above and a shelf line at
    // 546 below.
    QImage img = PageBase(w, h, title, band);
    const int m = band > 0 ? 8 : 4; // the dialogs leave only a few pixels around their view
    DrawPanel(img, view.adjusted(-m, -m, m, m), band > 0 ? 8 : 6);
    return img;
}

// A keyboard strip drawn from rows of caps; the home-row keys carry their bumps.
void DrawKeyboardStrip(QImage& img, const QRect& area) {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QStringList rows = {QStringLiteral("QWERTYUIOP"), QStringLiteral("ASDFGHJKL"),
                              QStringLiteral("ZXCVBNM")};
    // Only the top and the horizontal centre of `area` matter; the key sizes are fixed and are not
    // scaled to fit. Three rows take 3 * 36 + 2 * 6 = 120 pixels, plus 3 for the shadow of the
    // last one.
    const double key = 36, gap = 6;
    p.setFont(Sans(14, true));
    for (int row = 0; row < rows.size(); ++row) {
        const QString& keys = rows[row];
        const double rowWidth = keys.size() * key + (keys.size() - 1) * gap;
        // Each row is centred by its own width and then pushed 12 pixels further right than the
        // one above, which gives the stagger of a real keyboard. With the centre at 399 the rows
        // start at x 192, 225 and 279.
        const double x0 = area.center().x() - rowWidth / 2 + row * 12;
        const double y = area.top() + row * (key + gap);
        for (int i = 0; i < keys.size(); ++i) {
            const QRectF cap(x0 + i * (key + gap), y, key, key);
            // Lower rows are fainter: 150, 125, 100. The value is used as an alpha and raised by
            // up to 60, so the strongest is 210 and stays within 255.
            const int fade = 150 - row * 25;
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x9d, 0xb3, 0xcc, fade));
            p.drawRoundedRect(cap.translated(0, 3), 7, 7);
            QLinearGradient g(cap.topLeft(), cap.bottomLeft());
            g.setColorAt(0, QColor(255, 255, 255, fade + 60));
            g.setColorAt(1, QColor(0xe6, 0xee, 0xf7, fade + 40));
            p.setBrush(g);
            p.setPen(QPen(QColor(0xb4, 0xc7, 0xdd, fade), 1));
            p.drawRoundedRect(cap, 7, 7);
            const bool home = keys[i] == 'F' || keys[i] == 'J';
            p.setPen(home ? QColor(0xd0, 0x7f, 0x05, fade + 60) : QColor(0x4a, 0x62, 0x80, fade));
            p.drawText(cap, Qt::AlignCenter, QString(keys[i]));
            if (home)
                p.fillRect(QRectF(cap.center().x() - 6, cap.bottom() - 8, 12, 2),
                           QColor(0xd0, 0x7f, 0x05, fade + 60));
        }
    }
}

void DrawMainMenu(const TWording& w) {
    // The empty title keeps PageBase from drawing its standard band, as this page paints a taller,
    // curved one.
    QImage img = PageBase(800, 600, QString());
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // Header: the mark and the name, with the promise of the program under it.
    QLinearGradient band(0, 0, 0, 130);
    band.setColorAt(0, pal::NavyLight);
    band.setColorAt(1, pal::Navy);
    QPainterPath wave;
    wave.moveTo(0, 0);
    wave.lineTo(800, 0);
    wave.lineTo(800, 112);
    wave.cubicTo(560, 150, 240, 92, 0, 128);
    wave.closeSubpath();
    p.fillPath(wave, band);
    QPainterPath edge;
    // Repeats only the lower curve of `wave`, so that the accent line does not run round the
    // page's edges too. The two cubicTo calls must keep the same points, or the line will leave
    // the edge of the band.
    edge.moveTo(800, 112);
    edge.cubicTo(560, 150, 240, 92, 0, 128);
    p.setPen(QPen(pal::Accent, 3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(edge);

    DrawMark(p, QRectF(238, 26, 54, 54));
    p.setFont(Sans(46, true));
    p.setPen(QColor(0, 0, 0, 80));
    p.drawText(QRect(306, 22, 300, 64), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Typoria 2"));
    p.setPen(Qt::white);
    p.drawText(QRect(304, 20, 300, 64), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Typoria 2"));
    p.setFont(Sans(15, false));
    p.setPen(QColor(0xcf, 0xe2, 0xf7));
    p.drawText(QRect(0, 82, 800, 24), Qt::AlignHCenter | Qt::AlignVCenter,
               w("nauka pisania bezwzrokowego wszystkimi dziesięcioma palcami"));

    // The hint screen: a dark bezel around the 213 x 109 picture at 288, 260.
    const QRectF screen(288, 260, 213, 109);
    p.setPen(Qt::NoPen);
    // The same layered shadow as in DrawPanel, built around the bezel's outline of 14 pixels and
    // lowered by 3.
    for (int i = 8; i >= 1; --i) {
        p.setBrush(QColor(0x1b, 0x2f, 0x4a, 9));
        p.drawRoundedRect(screen.adjusted(-14 - i, -14 - i + 3, 14 + i, 14 + i + 3), 16 + i, 16 + i);
    }
    QLinearGradient bezel(screen.topLeft(), screen.bottomLeft());
    bezel.setColorAt(0, QColor(0x3a, 0x4f, 0x6b));
    bezel.setColorAt(1, QColor(0x1d, 0x2b, 0x3e));
    p.setBrush(bezel);
    p.drawRoundedRect(screen.adjusted(-14, -14, 14, 14), 14, 14);
    p.setBrush(Qt::black);
    p.drawRect(screen.adjusted(-2, -2, 2, 2));
    p.setBrush(QColor(0x9d, 0xb3, 0xcc));
    // The neck starts 14 pixels below the screen, exactly at the bezel's lower edge (y 383), and
    // is 10 high; the foot follows at 393. A different bezel width means moving both.
    p.drawRoundedRect(QRectF(screen.center().x() - 30, screen.bottom() + 14, 60, 10), 3, 3);
    p.drawRoundedRect(QRectF(screen.center().x() - 70, screen.bottom() + 24, 140, 6), 3, 3);
    // Ends this painter first, because DrawKeyboardStrip opens another one on the same image.
    p.end();

    DrawKeyboardStrip(img, QRect(40, 474, 720, 120));
    SavePage(img, "main_bcg.bmp");
}

// ---------------------------------------------------------------------------------------------
// Main menu hint screens (213 x 109), one per button tag, plus the idle screen.

QImage HintScreen(const QString& glyph, const QString& title, const QString& text) {
    // Fixed layout: badge and title share the upper part, a rule lies at y 58.5 and the wrapped
    // text has a box of 195 x 44 below it. The title shrinks to fit 150 pixels, but the text stays
    // at 11 px, so a translated hint has to be short enough for that box.
    QImage img = OpaqueCanvas(213, 109);
    const QRect all(0, 0, 213, 109);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient g(0, 0, 0, 109);
    g.setColorAt(0, QColor(0x1c, 0x46, 0x74));
    g.setColorAt(1, QColor(0x0d, 0x22, 0x3b));
    p.fillRect(all, g);
    QRadialGradient glow(QPointF(30, 20), 90);
    glow.setColorAt(0, QColor(0x5d, 0xa2, 0xee, 90));
    glow.setColorAt(1, QColor(0x5d, 0xa2, 0xee, 0));
    p.fillRect(all, glow);

    const QRectF badge(10, 12, 38, 38);
    QLinearGradient bg(badge.topLeft(), badge.bottomLeft());
    bg.setColorAt(0, pal::AccentLight);
    bg.setColorAt(1, pal::Accent);
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawEllipse(badge);
    p.setFont(Sans(20, true));
    p.setPen(QColor(0x5a, 0x33, 0x00));
    p.drawText(badge, Qt::AlignCenter, glyph);

    p.setFont(FitFont(title, 16, true, 150));
    p.setPen(Qt::white);
    p.drawText(QRectF(56, 12, 150, 38), Qt::AlignLeft | Qt::AlignVCenter, title);
    p.setPen(QColor(0xf5, 0xa6, 0x23, 200));
    p.drawLine(QPointF(10, 58.5), QPointF(203, 58.5));
    p.setFont(Sans(11, false));
    p.setPen(QColor(0xcf, 0xe2, 0xf7));
    p.drawText(QRectF(10, 62, 195, 44), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text);
    p.end();
    return img;
}

// One main menu button with its hint. `prefix` starts the file names; `caption` and `hintText` are
// Polish phrases that go through the wording before they are drawn. The glyph is drawn as it
// stands, in the button and in the hint's badge.
struct MenuEntry {
    const char* prefix;
    const char* caption;
    const char* glyph;
    const char* hintText;
};

// In tag order: left column 0 to 4, right column 5 to 9.
const MenuEntry MenuEntries[] = {
    {"BtlCourse", "Kurs", "\u2605", "Lekcja po lekcji: od pierwszych liter do całej klawiatury."},
    {"BtlExercises", "Ćwiczenia", "\u270e", "Teksty, wiersze, ćwiczenia palców, generator i własny plik."},
    {"BtlGames", "Gry", "\u265e", "Galeria obrazów i bombowiec: trening w zabawie."},
    {"BtlResults", "Wyniki", "%", "Twoja szybkość i poprawność, także na wykresach."},
    {"BtlOptions", "Opcje", "\u2699", "Klawiatura, czcionka, kolory, dźwięki i tryb ekranu."},
    {"BtnStudents", "Uczniowie", "\u263a", "Zmień ucznia albo dopisz nowego."},
    {"BtnHelp", "Pomoc", "?", "Jak korzystać z programu i jak ćwiczyć."},
    {"BtnAbout", "O programie", "i", "Kilka słów o Typorii 2."},
    {"BtnSite", "Licencje", "\u00a9", "Wersja programu, licencje i skąd pochodzą jego dane."},
    {"BtnExit", "Wyjście", "\u2715", "Zakończ pracę z programem."},
};

void DrawMenuButtonsAndHints(const TWording& w) {
    // Counts every entry, including those for which nothing is saved, so MainHint3.bmp belongs to
    // the same button in each language's folder.
    int tag = 0;
    for (const MenuEntry& e : MenuEntries) {
        const QString caption = w(e.caption);
        const Scheme scheme = QString::fromUtf8(e.prefix) == "BtnExit" ? Scheme::Red : Scheme::Blue;
        // "BtnHelp" is also the plain help button of other pages: it keeps its glyph there too.
        if (w.Needs({e.caption}))
            WriteButton(e.prefix, 150, 38, caption, scheme, QString::fromUtf8(e.glyph));
        // The hint shows both the caption and the text, so both phrases are asked about; the
        // button above depends on its caption alone. One of the two may therefore be written
        // without the other.
        if (w.Needs({e.caption, e.hintText}))
            SaveBmp(HintScreen(QString::fromUtf8(e.glyph), caption, w(e.hintText)),
                    Dir + QStringLiteral("MainHint%1.bmp").arg(tag));
        ++tag;
    }
    const char* idle = "Wskaż przycisk myszą lub klawiszem Tab, a tu pojawi się jego opis.";
    if (w.Needs({idle}))
        SaveBmp(HintScreen(QStringLiteral("T"), QStringLiteral("Typoria 2"), w(idle)), Dir + "MainHintX.bmp");
}

// ---------------------------------------------------------------------------------------------
// Course state icons (31 x 26), drawn on the list's white.

QImage StateIcon(bool done) {
    QImage img = OpaqueCanvas(31, 26);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The circle's centre is 16, 13. The tick below uses fixed coordinates around that point and
    // must be moved along with the circle, while the dot of the open state follows c.center() by
    // itself.
    const QRectF c(6.5, 3.5, 19, 19);
    if (done) {
        QLinearGradient g(c.topLeft(), c.bottomLeft());
        g.setColorAt(0, QColor(0x5c, 0xc8, 0x6e));
        g.setColorAt(1, QColor(0x2e, 0x9a, 0x46));
        p.setBrush(g);
        p.setPen(QPen(QColor(0x23, 0x7a, 0x37), 1));
        p.drawEllipse(c);
        QPainterPath tick;
        tick.moveTo(11, 13.5);
        tick.lineTo(14.5, 17);
        tick.lineTo(21, 9.5);
        p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    } else {
        p.setBrush(QColor(0xf0, 0xf5, 0xfa));
        p.setPen(QPen(pal::GrayDark, 1.5));
        p.drawEllipse(c);
        p.setBrush(pal::Gray);
        p.setPen(Qt::NoPen);
        p.drawEllipse(c.center(), 3, 3);
    }
    p.end();
    return img;
}

// ---------------------------------------------------------------------------------------------

// Pictures without words: drawn once, for every language.
void DrawWordless() {
    // Runs while Dir is still Base, so these pictures land in the common folder and not in a
    // language's own.
    const std::pair<Face, const char*> arrowFaces[] = {
        {Face::Up, "_up"}, {Face::Over, "_over"}, {Face::Down, "_down"}, {Face::Disabled, "_disabled"}};
    for (const auto& [face, suffix] : arrowFaces) {
        SaveBmp(ArrowFace(32, true, face), Dir + "btsmLeft" + suffix + ".bmp");
        SaveBmp(ArrowFace(32, false, face), Dir + "btsmRight" + suffix + ".bmp");
    }
    // A band of 0 selects the narrow 4-pixel margin in ViewPage: the panel becomes 7, 7, 586 x 338
    // around a view of 578 x 330.
    SavePage(ViewPage(600, 400, QString(), QRect(11, 11, 578, 330), 0), "popuphelp_bcg.bmp");
    SavePage(ViewPage(528, 318, QString(), QRect(8, 8, 512, 259), 0), "instruction_bcg.bmp");
    {
        // Lesson page: the typing table on top, the keyboard below, the side column on the right.
        QImage img = PageBase(800, 600, QString());
        DrawPanel(img, QRect(6, 6, 788, 264), 8);
        DrawPanel(img, QRect(4, 364, 642, 214), 8);
        // Opened only after the two DrawPanel calls, which need the image to themselves, and ended
        // before saving. The translucent strip it draws fills the gap between the panels, from y
        // 292.5 to 348.5.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(pal::PanelBorder, 1));
        p.setBrush(QColor(255, 255, 255, 110));
        p.drawRoundedRect(QRectF(8.5, 292.5, 783, 56), 8, 8);
        p.end();
        SavePage(img, "stdlesson_bcg.bmp");
    }
    SaveBmp(StateIcon(true), Dir + "course_done.bmp");
    SaveBmp(StateIcon(false), Dir + "course_todo.bmp");
}

// Pictures with words, in the language of `w`.
void DrawWorded(const TWording& w) {
    // The slogan is the only phrase on the main menu that is translated, so it alone decides
    // whether the page is drawn. The page backgrounds further down are saved for every wording
    // without such a test.
    if (w.Needs({"nauka pisania bezwzrokowego wszystkimi dziesięcioma palcami"}))
        DrawMainMenu(w);
    DrawMenuButtonsAndHints(w);

    // Push buttons of the pages (150 x 38) and of the lesson page's side column (140 x 38).
    struct TButton {
        // Starts the names of the four state files. Buttons with the same caption, such as BtsHelp
        // and HelpStudentBtn, still need rows of their own because their sizes and file names
        // differ.
        const char* Prefix;
        int Width, Height;
        const char* Caption;
        Scheme Colours;
    };
    const TButton buttons[] = {
        {"BtnOK", 150, 38, "OK", Scheme::Blue},
        {"BtnCancel", 150, 38, "Anuluj", Scheme::Blue},
        {"BtnMenu", 150, 38, "Menu", Scheme::Blue},
        {"BtnStart", 150, 38, "Start", Scheme::Blue},
        {"BtnPrint", 150, 38, "Drukuj", Scheme::Blue},
        {"BtnCourses", 150, 38, "Kursy", Scheme::Blue},
        {"BtnReport", 150, 38, "Raport klasy", Scheme::Blue},
        {"BtsTips", 140, 38, "Wskazówki", Scheme::Blue},
        {"BtsPause", 140, 38, "Pauza", Scheme::Blue},
        {"BtsHelp", 140, 38, "Pomoc", Scheme::Blue},
        {"BtsExit", 140, 38, "Koniec", Scheme::Red},
        // Students window (120 x 34).
        {"NewStudentBtn", 120, 34, "Nowy", Scheme::Blue},
        {"DeleteStudentBtn", 120, 34, "Usuń", Scheme::Red},
        {"HelpStudentBtn", 120, 34, "Pomoc", Scheme::Blue},
        {"OKStudentBtn", 120, 34, "OK", Scheme::Blue},
        {"CancelStudentBtn", 120, 34, "Anuluj", Scheme::Blue},
    };
    for (const TButton& b : buttons)
        if (w.Needs({b.Caption}))
            WriteButton(b.Prefix, b.Width, b.Height, w(b.Caption), b.Colours);

    // Tab strips.
    const std::tuple<const char*, int, const char*> tabs[] = {
        {"BtpDril", 117, "Ćwiczenia"},  {"BtpGen", 110, "Generator"},   {"BtpMank", 110, "Wiersze"},
        {"BtpFing", 110, "Palce"},      {"BtpTxt", 110, "Teksty"},      {"BtpTextOwn", 110, "Własny tekst"},
        {"BtpKeyb", 111, "Klawiatura"}, {"BtpScreen", 112, "Ekran"},    {"BtpKurs", 117, "Przegląd"},
        {"BtpSpeed", 117, "Szybkość"},  {"BtpCorr", 117, "Poprawność"}, {"BtpProgress", 117, "Postępy"},
        {"BtpGal", 118, "Galeria"},     {"BtpBomb", 118, "Bombowiec"},
    };
    for (const auto& [prefix, width, caption] : tabs)
        if (w.Needs({caption}))
            WriteTab(prefix, width, w(caption));

    // Page backgrounds: the title in the band is their only word.
    SavePage(TabbedPage(800, 600, w("Ćwiczenia")), "exercises_bcg.bmp");
    SavePage(TabbedPage(800, 600, w("Gry")), "games_bcg.bmp");
    SavePage(TabbedPage(800, 600, w("Statystyka")), "stat_bcg.bmp");
    {
        // The options page: its tab strip and page area sit further right and lower than on the
        // 800 x 600 tab pages, and its buttons are 39 pixels from the bottom edge.
        QImage img = PageBase(757, 571, w("Opcje"));
        // Ends at y 513, 9 pixels above the shelf line at 522, and leaves 14 pixels free at the
        // right of the 757-pixel page.
        DrawPanel(img, QRect(52, 93, 691, 420));
        DrawButtonShelf(img, 522);
        SavePage(img, "options_bcg.bmp");
    }
    {
        QImage img = ViewPage(800, 600, w("Pomoc"), QRect(32, 62, 736, 473));
        DrawButtonShelf(img, 546);
        SavePage(img, "help_bcg.bmp");
        QImage lesson = ViewPage(800, 600, w("Lekcja"), QRect(32, 62, 736, 473));
        DrawButtonShelf(lesson, 546);
        SavePage(lesson, "lessonhtml_bcg.bmp");
    }
    {
        QImage img = PageBase(800, 600, w("Wyniki ćwiczenia"));
        DrawPanel(img, QRect(60, 70, 680, 440));
        DrawButtonShelf(img, 522);
        SavePage(img, "results_bcg.bmp");
    }
    const std::pair<const char*, const char*> panelPages[] = {{"Wybór kursu", "scenario_bcg.bmp"},
                                                              {"Kurs", "course_bcg.bmp"},
                                                              {"Certyfikat", "certificate_bcg.bmp"}};
    for (const auto& [title, name] : panelPages) {
        QImage img = PageBase(800, 600, w(title));
        DrawPanel(img, QRect(32, 62, 736, 452));
        DrawButtonShelf(img, 522);
        SavePage(img, name);
    }
    {
        // No shelf here: the panel ends at y 252 and leaves 68 pixels of the 320 for the row of
        // 34-pixel buttons.
        QImage img = PageBase(420, 320, w("Uczniowie"));
        DrawPanel(img, QRect(16, 56, 388, 196));
        SavePage(img, "students_bcg.bmp");
    }
    {
        QImage img = PageBase(800, 600, w("Najlepsze wyniki"));
        DrawPanel(img, QRect(140, 120, 520, 390));
        QPainter p(&img);
        // Shades every other line of the ten, beginning with the first: y 210, 266, 322, 378 and
        // 434. Lines are 28 apart and 26 high, so the tenth would end at 488, inside the panel
        // that ends at 510.
        for (int row = 0; row < 10; ++row)
            if (row % 2 == 0)
                p.fillRect(QRect(160, 210 + row * 28, 480, 26), QColor(0xee, 0xf4, 0xfb));
        // Has to come before DrawButtonShelf, which starts its own painter on this image.
        p.end();
        DrawButtonShelf(img, 522);
        SavePage(img, "topten_bcg.bmp");
    }
}

// Dir must be set before anything is drawn, as the save helpers take their folder from it.
// Folder() is joined directly with Base and then with the file name, so a non-empty one has to end
// in a slash. Putting Dir back at the end leaves no language folder behind for a later run.
void DrawInterface(const QString&) {
    Dir = Base;
    DrawWordless();
    for (const TWording& w : TWording::All()) {
        Dir = Base + w.Folder();
        DrawWorded(w);
    }
    Dir = Base;
}

// Initialising this constant registers the drawer while the program's static objects are being set
// up. Only the function's address is handed over here; the drawing itself needs Base and Dir,
// which are initialised earlier in the same file.
const bool Registered = RegisterDrawer("interface", &DrawInterface, /*alsoAt2x=*/true);

} // namespace
} // namespace assets

// The gallery game's pictures: "gallery\interface.zlb" (the frame around the play area with the
// labels of the four status values, the sliding title bar, the four buttons in three faces) and
// the theme "Pejzaże": eight landscapes at 728 x 486 to uncover tile by tile; every picture also
// at twice the pixels ("<name>@2x.bmp").
#include "AssetKit.h"
#include "GameArt.h"
#include "Wording.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstdint>

namespace {

using namespace assets;

// Fills the opening in Frame and replaces KeyColor in GreenKeyed, so artwork meant to be seen must
// not use this exact value.
const QColor kGreenKey(0, 255, 0);
// The opening lies at x 36..764 and y 38..524 of the 800 x 600 frame, which leaves equal sides and
// room for two status rows below. Paint uses the same width and height, so a landscape fills the
// opening exactly.
constexpr int kAreaLeft = 36;
constexpr int kAreaTop = 38;
constexpr int kAreaW = 728;
constexpr int kAreaH = 486;

// A small fixed-seed generator: the pictures are the same on every build.
class Lcg {
public:
    explicit Lcg(uint32_t seed) : State_(seed) {}
    double Next() { // 0 .. 1
        // Unsigned arithmetic wraps modulo 2^32, so a seed gives the same sequence on every
        // platform.
        State_ = State_ * 1664525u + 1013904223u;
        // Drops the low 8 bits, the least random ones in a generator of this kind. The remaining
        // 24 bits give at most 16777215/16777216, so 1 itself is never returned.
        return double(State_ >> 8) / double(1u << 24);
    }
    // Takes exactly one step of the generator. An added or removed call therefore changes every
    // random detail painted after it.
    double Range(double a, double b) { return a + (b - a) * Next(); }

private:
    uint32_t State_;
};

// Blends each channel linearly: t 0 gives a, 1 gives b, and fractions are cut off, so red 90 to
// 246 at 0.35 gives 144. t is not clamped, so callers keep it within 0..1. Alpha is dropped and
// the result is opaque.
QColor Mix(const QColor& a, const QColor& b, double t) {
    return QColor(int(a.red() + (b.red() - a.red()) * t), int(a.green() + (b.green() - a.green()) * t),
                  int(a.blue() + (b.blue() - a.blue()) * t));
}

// The gallery's pictures use pure green as their transparent colour.
QImage GreenKeyed(const QImage& keyed) {
    // Without an alpha channel every pixel reads back as fully opaque, which lets the loop compare
    // it directly with the key. The match is exact: a pixel blended even slightly with the key
    // colour stays as it is.
    QImage img = keyed.convertToFormat(QImage::Format_RGB32);
    img.setDevicePixelRatio(keyed.devicePixelRatio());
    const QRgb key = KeyColor.rgb();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) == key)
                img.setPixel(x, y, kGreenKey.rgb());
    return img;
}

// ---- the frame, bar and buttons ----

QImage Frame(const TWording& w) {
    QImage img = OpaqueCanvas(800, 600);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, 0, 600);
    bg.setColorAt(0, pal::Navy);
    bg.setColorAt(1, QColor(0x0d, 0x1f, 0x38));
    p.fillRect(QRect(0, 0, 800, 600), bg);
    // A gilded picture frame around the play area.
    const QRectF area(kAreaLeft, kAreaTop, kAreaW, kAreaH);
    // Runs from the largest rectangle to the smallest, each covering the middle of the one before
    // and leaving a ring one unit wide. In the opposite order only the last, largest one would
    // show.
    for (int i = 12; i >= 1; --i) {
        const double t = i / 12.0;
        p.setPen(Qt::NoPen);
        // The gold is brightest near t 0.45 and darkens both ways, which makes the moulding look
        // rounded: i 5 gives a blend of about 0.05, i 12 gives 0.88 and i 1 about 0.59, all within
        // the range Mix needs.
        p.setBrush(Mix(QColor(0xf7, 0xd4, 0x7a), QColor(0x8a, 0x5a, 0x16), std::fabs(t - 0.45) * 1.6));
        p.drawRoundedRect(area.adjusted(-i - 2, -i - 2, i + 2, i + 2), 4, 4);
    }
    p.setBrush(QColor(0x3a, 0x26, 0x08));
    p.drawRect(area.adjusted(-2, -2, 2, 2));
    // Comes after the gilding and the dark lip, which are painted as full rectangles and would
    // otherwise cover the opening.
    p.fillRect(area, kGreenKey);
    // The labels of the status values (the values are written right-aligned at
    // x 403 and 543, tops at y 553 and 575).
    p.setFont(Sans(13, true));
    p.setPen(QColor(0xc9, 0xd8, 0xea));
    // `right` is the edge where the text ends: label(340, ...) uses a box from x 190 to 340, five
    // units short of the well that starts at 345.
    const auto label = [&p](int right, int top, const QString& text) {
        p.drawText(QRectF(right - 150, top - 1, 150, 18), Qt::AlignRight | Qt::AlignVCenter, text);
    };
    label(340, 553, w("odsłonięto %:"));
    // This box starts at x 330 and so overlaps the first column's well (345..407), which is
    // painted later. A wording has the 73 units from 407 to 480 before it runs under that well.
    label(480, 553, w("punkty:"));
    label(340, 575, w("zn./min:"));
    label(480, 575, w("stracone:"));
    // Wells behind the values.
    p.setPen(QPen(QColor(0x5d, 0x7f, 0xa8), 1));
    p.setBrush(QColor(0x0a, 0x16, 0x28));
    // Each point is the right edge and top of a value. The well reaches 58 units to its left and 4
    // to its right, so 403 gives 345..407.
    for (const QPoint& at : {QPoint(403, 553), QPoint(543, 553), QPoint(403, 575), QPoint(543, 575)})
        p.drawRoundedRect(QRectF(at.x() - 58, at.y() - 2, 62, 19), 4, 4);
    p.end();
    return img;
}

// Three equal pieces side by side: left end, middle, right end, on the green key.
QImage Bar() {
    constexpr int piece = 24;
    constexpr int h = 30;
    QImage img = Canvas(piece * 3, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, QColor(0xc8, 0x8a, 0x2a));
    g.setColorAt(0.5, QColor(0x8a, 0x55, 0x10));
    g.setColorAt(1, QColor(0x5a, 0x36, 0x08));
    p.setBrush(g);
    p.setPen(QPen(QColor(0xf7, 0xd4, 0x7a), 2));
    // Left end: a rounded cap; middle: a straight band; right end: the mirrored cap.
    QPainterPath left;
    // The shape is two pieces wide, but the clip shows only the first, so its right-hand corners
    // and edge never appear.
    left.addRoundedRect(QRectF(2, 1, piece * 2, h - 2), 12, 12);
    p.setClipRect(0, 0, piece, h);
    p.drawPath(left);
    p.setClipRect(piece, 0, piece, h);
    // An outline here would also draw vertical sides between the pieces. The fill goes one unit
    // past the clip at both ends to avoid soft seams, and the two lines below continue the top and
    // bottom borders of the caps at y 1 and 29.
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(piece - 1, 1, piece + 2, h - 2));
    p.setPen(QPen(QColor(0xf7, 0xd4, 0x7a), 2));
    p.drawLine(QPointF(piece, 1), QPointF(2 * piece, 1));
    p.drawLine(QPointF(piece, h - 1), QPointF(2 * piece, h - 1));
    QPainterPath right;
    right.addRoundedRect(QRectF(piece - 2, 1, piece * 2, h - 2), 12, 12);
    p.setClipRect(2 * piece, 0, piece, h);
    p.drawPath(right);
    p.end();
    // Flattening has to come first, because GreenKeyed only replaces pixels that already hold
    // KeyColor.
    return GreenKeyed(FlattenOnKey(img, QColor(0x5a, 0x36, 0x08)));
}

// ---- the landscapes ----

struct Landscape {
    const char* file;
    // Starts the picture's own generator, so changing one seed leaves the other landscapes alone.
    uint32_t seed;
    QColor skyTop, skyBottom;
    QPointF sun;
    QColor sunColour;
    double sunRadius;
    // `far` colours the two rear ridges, `near` the front ridge and, without snow, the trees.
    // `ground` is used only when there is no water.
    QColor far, near, ground;
    // Selects a lake instead of a meadow and also raises the horizon from 0.7 to 0.62 of the
    // height.
    bool water;
    bool snow;
    // Stars take the place of the clouds; a picture never gets both.
    bool stars;
    bool trees;
    bool flowers;
};

// A ridge line across the picture at height `base`, jagged by `rough`.
QPainterPath Ridge(Lcg& rnd, double base, double rough, double step, int height) {
    // `height` is the y of the lower edge, where the outline starts and ends, so the area under
    // the crest is filled.
    QPainterPath path(QPointF(0, height));
    double y = base;
    // Goes one step beyond the width so that the crest crosses the right edge. With step 24 the
    // points reach 744; stopping at 720 would leave a slope down to the corner.
    for (double x = 0; x <= kAreaW + step; x += step) {
        y += rnd.Range(-rough, rough);
        // Each height builds on the last, so the line could drift away. The clamp holds it within
        // three times `rough`: base 220 and rough 14 keep it in 178..262.
        y = std::clamp(y, base - rough * 3, base + rough * 3);
        path.lineTo(x, y);
    }
    path.lineTo(kAreaW, height);
    path.closeSubpath();
    return path;
}

void Tree(QPainter& p, double x, double base, double h, const QColor& colour, bool snow) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x4a, 0x30, 0x18));
    p.drawRect(QRectF(x - h * 0.04, base - h * 0.2, h * 0.08, h * 0.2));
    for (int tier = 0; tier < 3; ++tier) {
        const double top = base - h + tier * h * 0.22;
        const double bottom = base - h * 0.15 - (2 - tier) * h * 0.12;
        const double half = h * (0.18 + tier * 0.08);
        QPolygonF tri({QPointF(x, top), QPointF(x - half, bottom), QPointF(x + half, bottom)});
        p.setBrush(colour.darker(100 + tier * 12));
        p.drawPolygon(tri);
        if (snow) {
            p.setBrush(QColor(245, 248, 255));
            // The cap is the top 35% of the tier in the same proportions, so its sides lie on the
            // tier's edges. At h 100 the first cap ends just above the next tier's tip and is not
            // covered.
            p.drawPolygon(QPolygonF({QPointF(x, top), QPointF(x - half * 0.35, top + (bottom - top) * 0.35),
                                     QPointF(x + half * 0.35, top + (bottom - top) * 0.35)}));
        }
    }
}

// Paints from back to front, with each layer hiding part of the earlier ones. One generator serves
// all layers, so their order also decides the random details.
QImage Paint(const Landscape& l) {
    QImage img = OpaqueCanvas(kAreaW, kAreaH);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    Lcg rnd(l.seed);
    // The gradient ends at the horizon used for land pictures; below it the bottom colour simply
    // continues.
    QLinearGradient sky(0, 0, 0, kAreaH * 0.7);
    sky.setColorAt(0, l.skyTop);
    sky.setColorAt(1, l.skyBottom);
    p.fillRect(QRect(0, 0, kAreaW, kAreaH), sky);
    if (l.stars) {
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 220; ++i) {
            const double s = rnd.Range(0.4, 1.6);
            p.setBrush(QColor(255, 255, int(rnd.Range(200, 255)), int(rnd.Range(120, 255))));
            p.drawEllipse(QPointF(rnd.Range(0, kAreaW), rnd.Range(0, kAreaH * 0.55)), s, s);
        }
    }
    // Sun or moon with its glow.
    QRadialGradient glow(l.sun, l.sunRadius * 4);
    QColor halo = l.sunColour;
    halo.setAlpha(110);
    glow.setColorAt(0, halo);
    // Keeps the sun's colour and lowers only the alpha to 0, so the glow fades out without a dark
    // rim.
    glow.setColorAt(1, QColor(l.sunColour.red(), l.sunColour.green(), l.sunColour.blue(), 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(l.sun, l.sunRadius * 4, l.sunRadius * 4);
    p.setBrush(l.sunColour);
    p.drawEllipse(l.sun, l.sunRadius, l.sunRadius);
    // Soft clouds.
    if (!l.stars)
        for (int c = 0; c < 5; ++c) {
            const QPointF at(rnd.Range(40, kAreaW - 40), rnd.Range(40, kAreaH * 0.3));
            for (int puff = 0; puff < 6; ++puff) {
                // The puffs are faint on their own; where they overlap the white builds up into a
                // denser core.
                p.setBrush(QColor(255, 255, 255, 45));
                p.drawEllipse(at + QPointF(rnd.Range(-50, 50), rnd.Range(-10, 10)), rnd.Range(25, 45),
                              rnd.Range(10, 18));
            }
        }
    // Mountains: far and near ridges, the far one hazier.
    const double horizon = l.water ? kAreaH * 0.62 : kAreaH * 0.7;
    p.setBrush(Mix(l.far, l.skyBottom, 0.35));
    p.drawPath(Ridge(rnd, horizon - 120, 14, 24, kAreaH));
    if (l.snow) {
        p.setBrush(QColor(250, 252, 255, 150));
        // The band ends 100 above the horizon. Its crest stays at least 104 above (128 less three
        // times 8), so the outline cannot turn inside out.
        p.drawPath(Ridge(rnd, horizon - 128, 8, 24, int(horizon - 100)));
    }
    p.setBrush(l.far);
    p.drawPath(Ridge(rnd, horizon - 60, 10, 18, kAreaH));
    p.setBrush(l.near);
    // Reaches from 27 above the horizon to 3 below it; whatever lies below is covered by the water
    // or meadow painted next.
    p.drawPath(Ridge(rnd, horizon - 12, 5, 30, kAreaH));
    // Water with the sky mirrored and ripples, or a meadow.
    if (l.water) {
        QLinearGradient lake(0, horizon, 0, kAreaH);
        // The sky's colours are used in reverse, its bottom colour at the horizon and its top
        // colour at the viewer's edge, as in a reflection.
        lake.setColorAt(0, Mix(l.skyBottom, l.near, 0.3));
        lake.setColorAt(1, Mix(l.skyTop, QColor(0, 0, 0), 0.3));
        p.fillRect(QRectF(0, horizon, kAreaW, kAreaH - horizon), lake);
        QColor path = l.sunColour;
        path.setAlpha(120);
        for (int i = 0; i < 40; ++i) {
            const double y = horizon + 4 + i * (kAreaH - horizon) / 40.0;
            // The light under the sun widens towards the viewer, from about 8 to 94 on each side.
            // The random part is at most 6, so the width stays positive.
            const double half = 8 + i * 2.2 + rnd.Range(-6, 6);
            p.fillRect(QRectF(l.sun.x() - half, y, half * 2, 2), path);
            p.fillRect(QRectF(rnd.Range(0, kAreaW), y, rnd.Range(20, 80), 1), QColor(255, 255, 255, 40));
        }
    } else {
        QLinearGradient field(0, horizon, 0, kAreaH);
        field.setColorAt(0, l.ground.lighter(115));
        field.setColorAt(1, l.ground.darker(140));
        p.fillRect(QRectF(0, horizon, kAreaW, kAreaH - horizon), field);
        // Furrows or drifts sweeping towards the viewer.
        for (int i = 0; i < 14; ++i) {
            p.setPen(QPen(l.ground.darker(118), 2));
            // The lines are 12 apart at the horizon and 120 at the bottom edge, which gives the
            // perspective. The outer ones leave the picture at its sides.
            p.drawLine(QPointF(kAreaW / 2.0 + (i - 7) * 12, horizon),
                       QPointF(kAreaW / 2.0 + (i - 7) * 120, kAreaH));
        }
        // Flowers and snowflakes set only a brush and rely on there being no pen; the furrows have
        // just set one.
        p.setPen(Qt::NoPen);
    }
    if (l.trees) {
        const QColor treeColour = l.snow ? QColor(0x2c, 0x4a, 0x3a) : l.near.darker(130);
        for (int i = 0; i < 16; ++i) {
            const double x = rnd.Range(0, kAreaW);
            const double base = horizon + rnd.Range(4, 40);
            Tree(p, x, base, rnd.Range(50, 110), treeColour, l.snow);
        }
    }
    if (l.flowers) {
        for (int i = 0; i < 420; ++i) {
            // The height is drawn first because the size depends on it: about 1.2 near the horizon
            // and 3.4 at the bottom edge, so nearer flowers look larger.
            const double y = rnd.Range(horizon + 10, kAreaH);
            const double size = 1 + (y - horizon) / 60.0;
            static const QColor colours[] = {QColor(0xf0, 0x4a, 0x5a), QColor(0xff, 0xd8, 0x3a),
                                             QColor(0xfa, 0xfa, 0xff), QColor(0xb0, 0x6a, 0xe8)};
            p.setBrush(colours[i % 4]);
            p.drawEllipse(QPointF(rnd.Range(0, kAreaW), y), size, size);
        }
    }
    // Falling snow comes last, in front of everything. A snowy picture with water, such as
    // noc.bmp, gets only the white band on its mountains.
    if (l.snow && !l.water) {
        for (int i = 0; i < 300; ++i) {
            p.setBrush(QColor(255, 255, 255, 200));
            const double s = rnd.Range(0.8, 2.4);
            p.drawEllipse(QPointF(rnd.Range(0, kAreaW), rnd.Range(0, kAreaH)), s, s);
        }
    }
    p.end();
    return img;
}

// The bar carries no text and is saved once, while the frame and buttons are made for each
// wording. The landscapes have no text either and follow once, after that loop.
void DrawGallery(const QString&) {
    SaveBmp(Bar(), QStringLiteral("gallery/interface/bar.bmp"));
    for (const TWording& w : TWording::All()) {
        SaveBmp(Frame(w), QStringLiteral("gallery/interface/%1obrazytlo.bmp").arg(w.Folder()));
        WriteGameButtons(w, QStringLiteral("gallery/interface/") + w.Folder(), 150,
                         {{"pauza", "pauza", QStringLiteral("‖")},
                          {"koniec", "koniec", QStringLiteral("✕")},
                          {"nowy", "nowy obraz", QStringLiteral("★")},
                          {"powtorz", "powtórz", QStringLiteral("↻")}});
    }

    // Values are matched to Landscape's fields by position, so a reordered field would silently
    // change the pictures. The last five are water, snow, stars, trees and flowers: zima.bmp has
    // snow and trees on a meadow, under clouds.
    const Landscape pictures[] = {
        {"swit.bmp", 11, QColor(0x3b, 0x4d, 0x8f), QColor(0xf6, 0xb0, 0x8a), QPointF(520, 250),
         QColor(0xff, 0xe9, 0xb0), 26, QColor(0x5a, 0x4a, 0x7a), QColor(0x34, 0x2c, 0x50),
         QColor(0x4a, 0x5a, 0x3a), false, true, false, true, false},
        {"jezioro.bmp", 23, QColor(0x1c, 0x2a, 0x5a), QColor(0xf0, 0x7a, 0x4a), QPointF(300, 270),
         QColor(0xff, 0xb0, 0x50), 34, QColor(0x4a, 0x2a, 0x4a), QColor(0x22, 0x18, 0x2a),
         QColor(0x30, 0x30, 0x30), true, false, false, true, false},
        {"pola.bmp", 37, QColor(0x3a, 0x8a, 0xd8), QColor(0xbf, 0xe4, 0xf8), QPointF(120, 90),
         QColor(0xff, 0xf6, 0xc8), 30, QColor(0x6a, 0x9a, 0x6a), QColor(0x4a, 0x7a, 0x3a),
         QColor(0xd8, 0xb8, 0x4a), false, false, false, false, false},
        {"zima.bmp", 41, QColor(0x8a, 0xa8, 0xd0), QColor(0xe8, 0xf0, 0xf8), QPointF(600, 120),
         QColor(0xff, 0xff, 0xf0), 22, QColor(0x9a, 0xaa, 0xc4), QColor(0xd8, 0xe2, 0xee),
         QColor(0xf0, 0xf4, 0xfa), false, true, false, true, false},
        {"morze.bmp", 53, QColor(0x1a, 0x6a, 0xc8), QColor(0x9a, 0xd4, 0xf4), QPointF(380, 80),
         QColor(0xff, 0xff, 0xe0), 28, QColor(0x7a, 0x9a, 0xb0), QColor(0x5a, 0x7a, 0x8a),
         QColor(0xe0, 0xd0, 0xa0), true, false, false, false, false},
        {"jesien.bmp", 67, QColor(0x6a, 0x8a, 0xb8), QColor(0xf4, 0xd8, 0xa8), QPointF(200, 200),
         QColor(0xff, 0xd8, 0x90), 24, QColor(0xa0, 0x5a, 0x2a), QColor(0x8a, 0x3a, 0x1a),
         QColor(0xb8, 0x7a, 0x2a), false, false, false, true, false},
        {"noc.bmp", 79, QColor(0x05, 0x08, 0x20), QColor(0x1a, 0x2a, 0x5a), QPointF(560, 110),
         QColor(0xf4, 0xf4, 0xe0), 20, QColor(0x1a, 0x22, 0x3a), QColor(0x0c, 0x10, 0x1c),
         QColor(0x10, 0x14, 0x20), true, true, true, false, false},
        {"laka.bmp", 83, QColor(0x4a, 0x9a, 0xe8), QColor(0xd8, 0xf0, 0xfa), QPointF(640, 70),
         QColor(0xff, 0xfa, 0xd0), 26, QColor(0x5a, 0x9a, 0x7a), QColor(0x3a, 0x8a, 0x3a),
         QColor(0x4a, 0xa0, 0x3a), false, false, false, true, true},
    };
    for (const Landscape& l : pictures)
        SaveBmp(Paint(l), QStringLiteral("gallery/t_pejzaze/") + QLatin1String(l.file));
}

// Also at twice the pixels, for high-density screens.
const bool Registered = RegisterDrawer("gallery", &DrawGallery, /*alsoAt2x=*/true);

} // namespace

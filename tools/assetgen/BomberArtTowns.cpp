// The bomber's towns, one archive each ("bomber\m_*.zlb"): the description "opis.txt" (name and
// ground line), "town.ini", "background.bmp" (800 x 512: the sky, the far scenery, the street and
// every building intact) and the stage pictures of every building column.
//
// Each building is drawn once intact into a layer of its own; each stage is that layer broken
// down to a jagged line, holed, scorched and heaped with rubble, laid over the same backdrop. A
// stage picture covers the whole area the building or any of its stages ever covers (so drawing
// it over an earlier stage erases what fell) and is pure black, the transparent colour, elsewhere.
//
// Every picture also at twice the pixels ("background@2x.bmp", "k1_0@2x.bmp", ...). The stage
// pictures must land on the same program pixels at either scale, so the 2x pass cuts them from
// the rows the first pass measured (town.ini holds those) instead of measuring its own drawing.
#include "BomberArt.h"
#include "GameArt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>

namespace {

using namespace bomberart;

// The columns of a town stand side by side from x 0 and WriteTown stops the program if their
// widths add up to more than this. Each of the three towns below adds up to exactly 800, so
// widening one building means narrowing another.
constexpr int kW = 800;
constexpr int kH = 512; // the panel fills the rest of the 600-pixel screen
constexpr double kPi = 3.14159265358979323846;

// House, Tower and Glass share RoofOn and Facade. Lighthouse, Crane, Silo and Needle have drawing
// functions of their own, which ignore Roof, Trim, Floors, Cols, Arched and Lit, so their table
// entries may leave floors and columns at 0. Crane is also singled out in DamagedLayer: it gets no
// blast holes and its rubble is grey.
enum class Kind { House, Tower, Glass, Lighthouse, Crane, Silo, Needle };
enum class Top {
    Flat,
    Gable,
    Stepped,
    Mansard,
    Spire,
    Pyramid,
    Dome,
    Parapet,
    Antenna,
    Slant,
    Clock,
    Curved
};

// One column of a town. Towns() fills these by position, so adding or moving a field shifts the
// meaning of the values after it. Wall parts and roof are placed around the middle of the column,
// and whatever reaches past Width is cut off because the layer is exactly that wide.
struct TBuilding {
    int Width; // the column
    Kind Type;
    int BodyW;  // the facade, centred in the column
    int Height; // facade height above the ground line
    Top Roof;
    int TopH; // height of what stands on the facade
    QColor Wall;
    QColor RoofColour;
    QColor Trim;
    int Floors;
    int Cols;
    bool Arched;
    double Lit; // share of lit windows
    // Also the number of stage pictures written for the column, counted from 0 (razed) up to the
    // lightest damage. With 4 stages DamagedLayer works at damage shares of 1, 0.75, 0.5 and 0.25.
    int Stages;
    // Feeds two generators: the window lights of the intact building and, mixed with the stage
    // number, its damage. A fixed seed makes the 2x pass repeat the choices of the first pass, so
    // both scales show the same building.
    uint32_t Seed;
};

// Folder names the output directory and is also part of the key under which the measured rows are
// kept between passes, so it must differ from town to town. Backdrop is called with the town
// itself, so that the scenery can follow its Ground.
struct TTown {
    const char* Folder; // archive name without ".zlb"
    const char16_t* Name;
    // The y of the ground line in program pixels. Buildings stand on it, the street fills the
    // picture from here down, and stage pictures stop just above this row.
    int Ground;
    std::function<QImage(const TTown&)> Backdrop;
    QColor WindowDark; // glass that is not lit
    QColor WindowLit;
    std::vector<TBuilding> Buildings;
};

// ---- drawing one intact building into its column layer (local x, screen y) ----

void Windows(QPainter& p, const TTown& town, const TBuilding& b, const QRectF& face, int floors, int cols,
             TLcg& rnd) {
    // Guards the divisions below. The table's zero floors and columns belong to kinds that do not
    // come through here.
    if (floors <= 0 || cols <= 0)
        return;
    // The face is split into equal cells with a window in each. A face 80 wide and 156 high with 3
    // columns and 4 floors gives cells of about 26.7 x 39 and, outside Glass, windows of about
    // 13.3 x 22.6, set slightly above the middle of the cell.
    const double cellW = face.width() / cols, cellH = face.height() / floors;
    const double ww = cellW * (b.Type == Kind::Glass ? 0.78 : 0.5),
                 wh = cellH * (b.Type == Kind::Glass ? 0.62 : 0.58);
    for (int f = 0; f < floors; ++f)
        for (int c = 0; c < cols; ++c) {
            const QRectF w(face.left() + c * cellW + (cellW - ww) / 2,
                           face.top() + f * cellH + (cellH - wh) * 0.45, ww, wh);
            // One number is drawn per window, row by row from the top, even when Lit is 0.
            // Changing Floors or Cols therefore reshuffles which windows are lit, although the
            // seed stays the same.
            const bool lit = rnd.Next() < b.Lit;
            QLinearGradient g(w.topLeft(), w.bottomRight());
            const QColor glass = lit ? town.WindowLit : town.WindowDark;
            g.setColorAt(0, Shade(glass, lit ? 1.1 : 1.35));
            g.setColorAt(1, glass);
            p.setBrush(g);
            p.setPen(b.Type == Kind::Glass ? Qt::NoPen : QPen(b.Trim, 1.2));
            if (b.Arched) {
                QPainterPath path;
                path.moveTo(w.left(), w.bottom());
                path.lineTo(w.left(), w.top() + w.width() / 2);
                // The half circle is as wide as the window, so the straight sides stop half a
                // width below the top. Starting at 180 degrees and sweeping -180 runs from the
                // left side over the top to the right one; a positive sweep would bulge downwards.
                path.arcTo(QRectF(w.left(), w.top(), w.width(), w.width()), 180, -180);
                path.lineTo(w.right(), w.bottom());
                path.closeSubpath();
                p.drawPath(path);
            } else {
                p.drawRect(w);
                if (b.Type == Kind::House && w.width() > 7) { // a cross bar
                    p.setPen(QPen(b.Trim, 1));
                    p.drawLine(QPointF(w.center().x(), w.top()), QPointF(w.center().x(), w.bottom()));
                }
            }
        }
}

// Draws the wall and what is on it, in one of two ways. Glass takes a window grid, mullions and a
// plain entrance and returns early; other kinds go on to cornice, plinth, windows, ledges and an
// arched door. The generator is used solely through Windows, so the decoration here can change
// without disturbing the lights.
void Facade(QPainter& p, const TTown& town, const TBuilding& b, const QRectF& body, TLcg& rnd) {
    QLinearGradient wall(body.topLeft(), body.topRight());
    wall.setColorAt(0, Shade(b.Wall, 1.08));
    wall.setColorAt(0.7, b.Wall);
    wall.setColorAt(1, Shade(b.Wall, 0.82));
    p.setBrush(wall);
    p.setPen(QPen(Shade(b.Wall, 0.55), 1));
    p.drawRect(body);
    if (b.Type == Kind::Glass) {
        Windows(p, town, b, body.adjusted(3, 6, -3, -18), b.Floors, b.Cols, rnd);
        p.setPen(QPen(Shade(b.Wall, 0.7), 1));
        for (int c = 1; c < b.Cols; ++c) {
            // Repeats the inset of 3 used for the window face above, so that the mullions fall on
            // the borders between window cells. The two must change together.
            const double x = body.left() + 3 + (body.width() - 6) * c / b.Cols;
            p.drawLine(QPointF(x, body.top() + 2), QPointF(x, body.bottom() - 18));
        }
        p.setBrush(Shade(b.Wall, 0.6));
        p.drawRect(QRectF(body.left() + body.width() * 0.35, body.bottom() - 16, body.width() * 0.3, 16));
        return;
    }
    // Cornice, plinth, windows and a door.
    p.setPen(Qt::NoPen);
    p.setBrush(b.Trim);
    p.drawRect(QRectF(body.left() - 2, body.top(), body.width() + 4, 4));
    p.setBrush(Shade(b.Wall, 0.72));
    p.drawRect(QRectF(body.left(), body.bottom() - 8, body.width(), 8));
    // Height kept free of windows for the door: 26 pixels, or a quarter of the facade when that is
    // below 104 high. The door takes this less 4, so a usual one is 22 high, of which the top 7
    // are its arch.
    const double groundFloor = std::min(26.0, body.height() * 0.25);
    Windows(p, town, b,
            QRectF(body.left() + 4, body.top() + 8, body.width() - 8, body.height() - 8 - groundFloor),
            b.Floors, b.Cols, rnd);
    p.setPen(QPen(b.Trim, 1));
    for (int f = 1; f < b.Floors; ++f) { // floor ledges
        // Uses the same face as the Windows call above, raised by one pixel, so that a ledge runs
        // along the border between two floors and not through the glass.
        const double y = body.top() + 8 + (body.height() - 8 - groundFloor) * f / b.Floors - 1;
        p.drawLine(QPointF(body.left() + 1, y), QPointF(body.right() - 1, y));
    }
    const QRectF door(body.center().x() - 7, body.bottom() - groundFloor + 4, 14, groundFloor - 4);
    QPainterPath d;
    d.moveTo(door.left(), door.bottom());
    d.lineTo(door.left(), door.top() + 7);
    d.arcTo(QRectF(door.left(), door.top(), 14, 14), 180, -180);
    d.lineTo(door.right(), door.bottom());
    d.closeSubpath();
    p.setBrush(Shade(b.RoofColour, 0.55));
    p.setPen(QPen(b.Trim, 1.2));
    p.drawPath(d);
}

// Draws what stands on the facade, measured upwards from its top edge with TopH as the nominal
// height. The edge pen and roof brush set before the switch are the defaults, and a case overrides
// them where it needs wall or trim colours. Some finials reach beyond TopH: the rod of a Pyramid
// adds 8 pixels, the cross of a Spire adds 8.
void RoofOn(QPainter& p, const TTown& town, const TBuilding& b, const QRectF& body) {
    const double cx = body.center().x(), top = body.top(), w = body.width(), h = b.TopH;
    QPen edge(Shade(b.RoofColour, 0.5), 1);
    QLinearGradient roof(body.left(), 0, body.right(), 0);
    roof.setColorAt(0, Shade(b.RoofColour, 1.15));
    roof.setColorAt(1, Shade(b.RoofColour, 0.75));
    p.setPen(edge);
    p.setBrush(roof);
    switch (b.Roof) {
    case Top::Flat:
        break;
    case Top::Parapet:
        p.setBrush(Shade(b.Wall, 0.8));
        p.drawRect(QRectF(body.left() - 1, top - 5, w + 2, 5));
        break;
    case Top::Gable: {
        QPainterPath path;
        path.moveTo(body.left() - 3, top);
        path.lineTo(cx, top - h);
        path.lineTo(body.right() + 3, top);
        path.closeSubpath();
        p.drawPath(path);
        p.setBrush(town.WindowDark);
        p.setPen(QPen(b.Trim, 1));
        p.drawEllipse(QPointF(cx, top - h * 0.38), 3.5, 3.5);
        break;
    }
    case Top::Stepped: {
        QPainterPath path;
        const int steps = 4;
        path.moveTo(body.left(), top);
        for (int s = 0; s < steps; ++s) {
            // Climbs the left side in four steps and leaves a cap 12 pixels wide in the middle.
            // For a wall 88 wide and TopH 60 a step is 9.5 wide and about 13.3 high; the fourth
            // ends near 53.3 and the cap takes the rest up to 60.
            const double x0 = body.left() + (w / 2 - 6) * s / steps, y = top - h * (s + 1) / (steps + 0.5);
            path.lineTo(x0, y);
            path.lineTo(body.left() + (w / 2 - 6) * (s + 1) / steps, y);
        }
        path.lineTo(cx - 6, top - h);
        path.lineTo(cx + 6, top - h);
        // Mirrors the climb from the innermost step outwards. Counting down keeps the outline one
        // continuous line; counting up would make it cross itself.
        for (int s = steps - 1; s >= 0; --s) {
            const double x1 = body.right() - (w / 2 - 6) * (s + 1) / steps,
                         y = top - h * (s + 1) / (steps + 0.5);
            path.lineTo(x1, y);
            path.lineTo(body.right() - (w / 2 - 6) * s / steps, y);
        }
        path.lineTo(body.right(), top);
        path.closeSubpath();
        p.setBrush(b.Wall);
        p.setPen(QPen(Shade(b.Wall, 0.55), 1));
        p.drawPath(path);
        p.setBrush(town.WindowDark);
        p.setPen(QPen(b.Trim, 1));
        p.drawRect(QRectF(cx - 4, top - h * 0.55, 8, 10));
        break;
    }
    case Top::Mansard: {
        QPainterPath path;
        path.moveTo(body.left() - 2, top);
        path.lineTo(body.left() + 6, top - h);
        path.lineTo(body.right() - 6, top - h);
        path.lineTo(body.right() + 2, top);
        path.closeSubpath();
        p.drawPath(path);
        for (int k = 0; k < 2; ++k) { // dormers
            const double x = body.left() + w * (k == 0 ? 0.3 : 0.7);
            p.setBrush(b.Trim);
            p.drawRect(QRectF(x - 5, top - h * 0.75, 10, h * 0.6));
            p.setBrush(town.WindowDark);
            p.drawRect(QRectF(x - 3, top - h * 0.6, 6, h * 0.4));
        }
        break;
    }
    case Top::Pyramid: {
        QPainterPath path;
        path.moveTo(body.left() - 3, top);
        path.lineTo(cx, top - h);
        path.lineTo(body.right() + 3, top);
        path.closeSubpath();
        p.drawPath(path);
        p.setPen(QPen(Shade(b.RoofColour, 0.6), 1.5));
        p.drawLine(QPointF(cx, top - h), QPointF(cx, top - h - 8));
        break;
    }
    case Top::Spire: {
        // A lantern drum, then a slim spire with a ball.
        p.setBrush(Shade(b.Wall, 0.95));
        p.setPen(QPen(Shade(b.Wall, 0.55), 1));
        p.drawRect(QRectF(cx - w * 0.28, top - h * 0.22, w * 0.56, h * 0.22));
        p.setBrush(town.WindowDark);
        p.drawRect(QRectF(cx - 3, top - h * 0.19, 6, h * 0.14));
        p.setPen(edge);
        p.setBrush(roof);
        QPainterPath path;
        path.moveTo(cx - w * 0.36, top - h * 0.22);
        path.cubicTo(cx - w * 0.2, top - h * 0.3, cx - 4, top - h * 0.6, cx, top - h);
        path.cubicTo(cx + 4, top - h * 0.6, cx + w * 0.2, top - h * 0.3, cx + w * 0.36, top - h * 0.22);
        path.closeSubpath();
        p.drawPath(path);
        p.setBrush(QColor(0xe8, 0xc0, 0x4a));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(cx, top - h * 0.72), 2.4, 2.4);
        p.setPen(QPen(QColor(0xe8, 0xc0, 0x4a), 1.4));
        p.drawLine(QPointF(cx, top - h - 8), QPointF(cx, top - h));
        p.drawLine(QPointF(cx - 3, top - h - 5), QPointF(cx + 3, top - h - 5));
        break;
    }
    case Top::Dome: {
        // The rectangle is twice as high as the dome because the chord keeps its upper half alone,
        // which is then exactly h high. Qt takes these angles in sixteenths of a degree.
        p.drawChord(QRectF(body.left() + 2, top - h, w - 4, 2 * h), 0, 180 * 16);
        p.setPen(QPen(Shade(b.RoofColour, 0.6), 1.5));
        p.drawLine(QPointF(cx, top - h), QPointF(cx, top - h - 9));
        break;
    }
    case Top::Curved: {
        QPainterPath path;
        path.moveTo(body.left(), top);
        // A quadratic curve rises half way to its control point, so a control at 2 * h puts the
        // crown at h: TopH 22 gives a control 44 above the wall and a crown at 22.
        path.quadTo(cx, top - 2 * h, body.right(), top);
        path.closeSubpath();
        p.setBrush(Shade(b.Wall, 1.1));
        p.setPen(QPen(Shade(b.Wall, 0.6), 1));
        p.drawPath(path);
        break;
    }
    case Top::Antenna: {
        p.setBrush(Shade(b.Wall, 0.7));
        // The plant room takes the first 10 pixels, so TopH has to be more than 10 for the mast to
        // show above it.
        p.drawRect(QRectF(cx - w * 0.25, top - 10, w * 0.5, 10));
        p.setPen(QPen(QColor(0xb8, 0xc0, 0xcc), 1.5));
        p.drawLine(QPointF(cx + 4, top - 10), QPointF(cx + 4, top - h));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xff, 0x40, 0x30));
        p.drawEllipse(QPointF(cx + 4, top - h), 2.2, 2.2);
        break;
    }
    case Top::Slant: {
        QPainterPath path;
        path.moveTo(body.left(), top);
        path.lineTo(body.left(), top - h);
        path.lineTo(body.right(), top);
        path.closeSubpath();
        p.setBrush(Shade(b.Wall, 1.15));
        p.setPen(QPen(Shade(b.Wall, 0.6), 1));
        p.drawPath(path);
        p.setPen(QPen(Shade(b.Wall, 0.75), 1));
        for (int k = 1; k < 4; ++k) {
            const double x = body.left() + w * k / 4;
            // Each seam ends on the sloping edge: with TopH 40 the three are 30, 20 and 10 high.
            // The cast to double matters, since k / 4 in integers would be 0 and all three would
            // reach full height.
            p.drawLine(QPointF(x, top), QPointF(x, top - h * (1 - double(k) / 4)));
        }
        break;
    }
    case Top::Clock: {
        // An attic with a clock and a small turret.
        p.setBrush(b.Wall);
        p.setPen(QPen(Shade(b.Wall, 0.55), 1));
        QPainterPath attic;
        attic.moveTo(body.left() + w * 0.2, top);
        attic.lineTo(body.left() + w * 0.2, top - h * 0.45);
        // The curve peaks midway between its ends and its control, at 0.575 of the height. The
        // turret starts at 0.58, so the two numbers have to move together or the turret sinks into
        // the attic or floats well above it.
        attic.quadTo(cx, top - h * 0.7, body.right() - w * 0.2, top - h * 0.45);
        attic.lineTo(body.right() - w * 0.2, top);
        attic.closeSubpath();
        p.drawPath(attic);
        p.setBrush(QColor(0xfb, 0xf4, 0xe0));
        p.setPen(QPen(Shade(b.Trim, 0.6), 1.2));
        const QPointF c(cx, top - h * 0.3);
        p.drawEllipse(c, 8, 8);
        p.drawLine(c, c + QPointF(0, -6));
        p.drawLine(c, c + QPointF(4, 2));
        p.setPen(edge);
        p.setBrush(roof);
        QPainterPath turret;
        turret.moveTo(cx - 6, top - h * 0.58);
        turret.lineTo(cx, top - h);
        turret.lineTo(cx + 6, top - h * 0.58);
        turret.closeSubpath();
        p.drawPath(turret);
        break;
    }
    }
}

// A tapering tower with a gallery, lamp room and cap. BodyW is the width at the foot; the
// half-width at the top is 0.3 of it, so 44 narrows from 22 to 13.2 each side. TopH counts from
// the top of the tower and includes the 17 pixels up to the cap, so it must be larger than that.
void DrawLighthouse(QPainter& p, const TBuilding& b, double cx, int ground) {
    const double top = ground - b.Height, base = b.BodyW / 2.0, head = b.BodyW * 0.3;
    QPainterPath tower;
    tower.moveTo(cx - base, ground);
    tower.lineTo(cx - head, top);
    tower.lineTo(cx + head, top);
    tower.lineTo(cx + base, ground);
    tower.closeSubpath();
    QLinearGradient g(cx - base, 0, cx + base, 0);
    g.setColorAt(0, QColor(0xf4, 0xf4, 0xf0));
    g.setColorAt(0.6, QColor(0xe0, 0xe2, 0xe2));
    g.setColorAt(1, QColor(0xa8, 0xb0, 0xb8));
    p.setBrush(g);
    p.setPen(QPen(QColor(0x70, 0x78, 0x80), 1));
    p.drawPath(tower);
    p.save();
    // The bands are plain rectangles as wide as the foot, and the clip trims them to the taper. It
    // has to be lifted again before the gallery, which is wider than the tower top.
    p.setClipPath(tower);
    p.setPen(Qt::NoPen);
    for (int k = 0; k < 5; k += 2) { // red bands
        // The height is cut into 5.5 parts, and parts 0, 2 and 4 are red after half a part of
        // white. On a tower of 250 a band is about 45.5 high, they start about 22.7, 113.6 and
        // 204.5 below the top, and the last ends on the ground.
        const double y0 = top + (ground - top) * (k + 0.5) / 5.5;
        QLinearGradient r(cx - base, 0, cx + base, 0);
        r.setColorAt(0, b.Wall);
        r.setColorAt(1, Shade(b.Wall, 0.6));
        p.setBrush(r);
        p.drawRect(QRectF(cx - base, y0, 2 * base, (ground - top) / 5.5));
    }
    p.restore();
    p.setBrush(QColor(0x3a, 0x4a, 0x5a));
    p.setPen(QPen(QColor(0x2a, 0x30, 0x3a), 1));
    p.drawRect(QRectF(cx - head - 4, top - 3, 2 * head + 8, 4)); // gallery
    QRadialGradient light(QPointF(cx, top - 10), 10);
    light.setColorAt(0, QColor(0xff, 0xfb, 0xd0));
    light.setColorAt(1, QColor(0xff, 0xc8, 0x40));
    p.setBrush(light);
    p.drawRect(QRectF(cx - head + 1, top - 17, 2 * head - 2, 14));
    p.setBrush(b.RoofColour);
    QPainterPath cap;
    cap.moveTo(cx - head - 2, top - 17);
    cap.lineTo(cx, top - b.TopH);
    cap.lineTo(cx + head + 2, top - 17);
    cap.closeSubpath();
    p.drawPath(cap);
}

// Draws the crane mostly as lines, so much of its column stays transparent and the backdrop shows
// through. The cab goes on after the lattice and hides the ends of the mast and of the top brace.
// Width is used as well as BodyW, because the jib spans almost the whole column while BodyW sets
// the spread of the legs.
void DrawCrane(QPainter& p, const TBuilding& b, double cx, int ground) {
    const int width = b.Width;
    const double top = ground - b.Height;
    const double legW = b.BodyW / 2.0;
    const QColor steel = b.Wall, dark = Shade(b.Wall, 0.6);
    // A portal on two legs, a lattice mast, the cab and the jib.
    p.setPen(QPen(dark, 2));
    p.drawLine(QPointF(cx - legW, ground), QPointF(cx - 6, ground - 40));
    p.drawLine(QPointF(cx + legW, ground), QPointF(cx + 6, ground - 40));
    p.drawLine(QPointF(cx - legW * 0.7, ground - 12), QPointF(cx + legW * 0.7, ground - 12));
    p.setPen(QPen(steel, 2.2));
    p.drawLine(QPointF(cx - 6, ground - 40), QPointF(cx - 6, top + 16));
    p.drawLine(QPointF(cx + 6, ground - 40), QPointF(cx + 6, top + 16));
    p.setPen(QPen(steel, 1.1));
    // Panels are 12 high, counted from the portal upwards, so the last one rarely ends level with
    // the mast. For a height of 250 there are 16 panels, the top brace ending 2 pixels short of
    // the mast lines.
    for (double y = ground - 40; y > top + 20; y -= 12) {
        p.drawLine(QPointF(cx - 6, y), QPointF(cx + 6, y - 12));
        p.drawLine(QPointF(cx - 6, y), QPointF(cx + 6, y));
    }
    p.setBrush(b.RoofColour);
    p.setPen(QPen(Shade(b.RoofColour, 0.5), 1));
    p.drawRect(QRectF(cx - 10, top + 4, 20, 14)); // the cab
    p.setBrush(QColor(0xbf, 0xdc, 0xee));
    p.drawRect(QRectF(cx - 7, top + 7, 8, 6));
    p.setPen(QPen(steel, 2));
    // Both ends lie 3 pixels inside the column: for Width 110 the jib runs from 3 to 107. The
    // right end is given in layer coordinates and not from cx, so it relies on the layer starting
    // at x 0.
    const double jibL = cx - width / 2.0 + 3, jibR = width - 3;
    p.drawLine(QPointF(jibL, top + 4), QPointF(jibR, top + 4));
    p.setPen(QPen(steel, 1));
    p.drawLine(QPointF(cx, top - b.TopH), QPointF(jibL, top + 4));
    p.drawLine(QPointF(cx, top - b.TopH), QPointF(jibR, top + 4));
    p.setPen(QPen(steel, 2));
    p.drawLine(QPointF(cx, top + 4), QPointF(cx, top - b.TopH));
    p.setPen(QPen(QColor(0x30, 0x30, 0x34), 1));
    p.drawLine(QPointF(jibL + 6, top + 5), QPointF(jibL + 6, top + 60)); // the cable and hook
    p.setBrush(QColor(0xe8, 0xb0, 0x20));
    p.drawRect(QRectF(jibL + 3, top + 60, 6, 5));
    p.setBrush(Shade(b.Wall, 0.8));
    p.drawRect(QRectF(jibR - 9, top + 5, 8, 8)); // the counterweight
}

// Three equal cylinders share BodyW, 32 each for a body of 96. Height is that of the middle one;
// the outer two are 14 lower. TopH places the top edge of the conveyor house, which is drawn last
// and so covers part of the cones.
void DrawSilo(QPainter& p, const TBuilding& b, double cx, int ground) {
    const int n = 3;
    const double cw = b.BodyW / double(n);
    const double top = ground - b.Height;
    for (int k = 0; k < n; ++k) {
        const double x0 = cx - b.BodyW / 2.0 + k * cw;
        const double t = top + (k == 1 ? 0 : 14);
        QLinearGradient g(x0, 0, x0 + cw, 0);
        g.setColorAt(0, Shade(b.Wall, 0.75));
        g.setColorAt(0.35, Shade(b.Wall, 1.12));
        g.setColorAt(1, Shade(b.Wall, 0.65));
        p.setBrush(g);
        p.setPen(QPen(Shade(b.Wall, 0.5), 1));
        p.drawRect(QRectF(x0, t, cw, ground - t));
        p.setPen(QPen(Shade(b.Wall, 0.8), 1));
        for (double y = t + 12; y < ground - 4; y += 14)
            p.drawLine(QPointF(x0 + 1, y), QPointF(x0 + cw - 1, y));
        p.setBrush(b.RoofColour);
        p.setPen(QPen(Shade(b.RoofColour, 0.5), 1));
        QPainterPath cone;
        cone.moveTo(x0, t);
        cone.lineTo(x0 + cw / 2, t - 12);
        cone.lineTo(x0 + cw, t);
        cone.closeSubpath();
        p.drawPath(cone);
    }
    // A conveyor house across the tops.
    p.setBrush(Shade(b.RoofColour, 0.9));
    p.drawRect(QRectF(cx - b.BodyW / 2.0 + 4, top - b.TopH, b.BodyW - 8, 10));
}

// The shaft ends at 30 below the nominal top and the pod, drawn later, covers 8 to 32 below it, so
// the pod hides the joint. Moving either one can open a gap. TopH is the length of the mast above
// the nominal top.
void DrawNeedle(QPainter& p, const TTown& town, const TBuilding& b, double cx, int ground) {
    const double top = ground - b.Height;
    QLinearGradient g(cx - 8, 0, cx + 8, 0);
    g.setColorAt(0, Shade(b.Wall, 1.1));
    g.setColorAt(1, Shade(b.Wall, 0.7));
    p.setBrush(g);
    p.setPen(QPen(Shade(b.Wall, 0.55), 1));
    QPainterPath shaft;
    shaft.moveTo(cx - 12, ground);
    shaft.lineTo(cx - 6, top + 30);
    shaft.lineTo(cx + 6, top + 30);
    shaft.lineTo(cx + 12, ground);
    shaft.closeSubpath();
    p.drawPath(shaft);
    p.setBrush(Shade(b.Wall, 0.8));
    p.drawRect(QRectF(cx - b.BodyW / 2.0 + 6, ground - 30, b.BodyW - 12, 30)); // the foot building
    p.setBrush(town.WindowLit);
    p.drawRect(QRectF(cx - b.BodyW / 2.0 + 12, ground - 22, b.BodyW - 24, 8));
    // The pod: a disc with a ring of lit windows.
    QLinearGradient pod(0, top + 6, 0, top + 34);
    pod.setColorAt(0, Shade(b.RoofColour, 1.2));
    pod.setColorAt(1, Shade(b.RoofColour, 0.7));
    p.setBrush(pod);
    p.drawEllipse(QRectF(cx - b.BodyW / 2.0 + 2, top + 8, b.BodyW - 4, 24));
    p.setBrush(town.WindowLit);
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(cx - b.BodyW / 2.0 + 8, top + 18, b.BodyW - 16, 4));
    p.setPen(QPen(QColor(0xc8, 0xcc, 0xd4), 2));
    p.drawLine(QPointF(cx, top + 8), QPointF(cx, top - b.TopH));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0x40, 0x30));
    p.drawEllipse(QPointF(cx, top - b.TopH), 2.5, 2.5);
}

// Draws the whole building into a transparent layer one column wide and as tall as the town
// picture. Its y is therefore the screen y and needs no shifting later, while x is local to the
// column. The transparency is what TopIn, the damage and the mask in WriteTown go by.
QImage IntactLayer(const TTown& town, const TBuilding& b) {
    QImage layer = assets::Canvas(b.Width, kH);
    QPainter p(&layer);
    p.setRenderHint(QPainter::Antialiasing);
    TLcg rnd(b.Seed);
    const double cx = b.Width / 2.0;
    const QRectF body(cx - b.BodyW / 2.0, town.Ground - b.Height, b.BodyW, b.Height);
    switch (b.Type) {
    case Kind::Lighthouse:
        DrawLighthouse(p, b, cx, town.Ground);
        break;
    case Kind::Crane:
        DrawCrane(p, b, cx, town.Ground);
        break;
    case Kind::Silo:
        DrawSilo(p, b, cx, town.Ground);
        break;
    case Kind::Needle:
        DrawNeedle(p, town, b, cx, town.Ground);
        break;
    case Kind::Tower:
    case Kind::House:
    case Kind::Glass:
        // The roof goes first so that the facade and its cornice cover the lower edge of the roof
        // outline.
        RoofOn(p, town, b, body);
        Facade(p, town, b, body, rnd);
        break;
    }
    p.end();
    return layer;
}

// ---- damage ----

// The highest opaque row in columns [x0, x1) of a layer, or `fallback` when there is none.
int TopIn(const QImage& layer, int x0, int x1, int fallback) {
    // Rows are counted in the layer's own pixels, which match program pixels at scale 1. That is
    // why WriteTown measures in the first pass and reuses the results at 2x. Alpha up to 64 is
    // passed over, so a faint smoothed edge does not count as the top.
    for (int y = 0; y < layer.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
        for (int x = std::max(0, x0); x < std::min(layer.width(), x1); ++x)
            if (qAlpha(row[x]) > 64)
                return y;
    }
    return fallback;
}

// A jagged line: a value per column of the layer.
std::vector<double> Jagged(TLcg& rnd, int width, double base, double amp, double tilt) {
    // One value more than there are columns, so that a pixel in the last column still has a point
    // to its right to interpolate towards.
    std::vector<double> line(size_t(width) + 1);
    double prev = base + rnd.Range(-amp, amp);
    int x = 0;
    while (x <= width) {
        const int step = rnd.Int(3, 7);
        // Larger y is lower down, so the occasional extra 1.6 * amp makes a deeper notch in the
        // wall and not a spike. Points between two of these targets lie on a straight line, and
        // the tilt turns about the middle: 0.18 on a column 100 wide shifts the ends by 9 pixels.
        const double next = base + rnd.Range(-amp, amp) + (rnd.Next() < 0.15 ? amp * 1.6 : 0);
        for (int k = 0; k < step && x + k <= width; ++k)
            line[size_t(x + k)] = prev + (next - prev) * k / step + tilt * (x + k - width / 2.0);
        x += step;
        prev = next;
    }
    return line;
}

// The building broken for stage `stage` of b.Stages (0: razed, b.Stages - 1: lightly damaged).
// `top` is the intact building's highest row (TopIn of `intact` in the first pass).
QImage DamagedLayer(const TTown& town, const TBuilding& b, const QImage& intact, int top, int stage) {
    // Works on a copy, since the intact layer serves all stages and the mask. The pixel loop below
    // writes QRgb values straight into the rows and needs this 32-bit format.
    QImage layer = intact.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(intact.devicePixelRatio());
    // Each stage gets its own sequence, so stages are not cut-down copies of one another. The
    // scale plays no part in it, and the number of draws must not come to depend on the scale, or
    // the 2x damage would differ from the first.
    TLcg rnd(b.Seed * 31u + uint32_t(stage) * 7919u + 17u);
    const int ground = town.Ground;
    // Measured to the highest drawn row, roof and mast included, so a tall spire is lost early.
    // The building must reach above the ground line, because the next lines divide by this height.
    const double hb = ground - top;
    const double f = double(b.Stages - stage) / b.Stages; // 1: razed
    const bool razed = stage == 0;
    // Share of the height left standing. With 4 stages and a height of 250 the three standing
    // stages keep about 0.84, 0.65 and 0.44, or 210, 162 and 110 pixels. The razed stage keeps a
    // stump of 16 pixels at most, or 12 percent of a low building.
    const double keep = razed ? std::min(16.0, hb * 0.12) / hb : 1.0 - 0.78 * std::pow(f, 1.15);
    const double breakBase = ground - hb * keep;
    const double tilt = rnd.Range(-0.18, 0.18) * (razed ? 0.3 : 1.0);
    const std::vector<double> line = Jagged(rnd, b.Width, breakBase, razed ? 6 : 3 + 6 * f, tilt);

    // Everything above the break falls; below it the wall is scorched. Each of the layer's pixels
    // is judged at its centre in program pixels (at scale 1 exactly its column and row), the break
    // line running straight between its points.
    const int scale = assets::Scale();
    // Turns a device pixel into the program coordinate of its centre. At scale 1 pixel 3 stays 3;
    // at scale 2 pixels 0, 1 and 2 become -0.25, 0.25 and 0.75.
    const auto program = [scale](int device) { return (device + 0.5) / scale - 0.5; };
    for (int yd = 0; yd < kH * scale; ++yd) {
        QRgb* row = reinterpret_cast<QRgb*>(layer.scanLine(yd));
        const double y = program(yd);
        for (int x = 0; x < b.Width * scale; ++x) {
            // At scale 2 the first pixel lies at -0.25, and the cast to an unsigned index below
            // must not see a negative value.
            const double px = std::max(0.0, program(x));
            const size_t i = size_t(px);
            const double edge =
                i + 1 < line.size() ? line[i] + (line[i + 1] - line[i]) * (px - double(i)) : line[i];
            if (y < edge) {
                row[x] = 0;
                continue;
            }
            const double depth = y - edge;
            if (depth < 14 && qAlpha(row[x]) > 0) {
                // Darkest right at the break, 0.42 of the colour, easing back to full colour 14
                // pixels down; 7 pixels down it is 0.71. Alpha stays as it was, and since the
                // factor does not exceed 1 no channel can rise above alpha, which premultiplied
                // pixels require.
                const double k = 0.42 + 0.58 * depth / 14;
                row[x] = qRgba(int(qRed(row[x]) * k), int(qGreen(row[x]) * k), int(qBlue(row[x]) * k),
                               qAlpha(row[x]));
            }
        }
    }
    QPainter p(&layer);
    p.setRenderHint(QPainter::Antialiasing);
    // A crane's Wall is the paint of its steel, which would make odd rubble, so its heap is grey.
    const QColor wall = b.Type == Kind::Crane ? QColor(0x8a, 0x8a, 0x8a) : b.Wall;
    const double bodyL = b.Width / 2.0 - b.BodyW / 2.0, bodyR = b.Width / 2.0 + b.BodyW / 2.0;

    // Blast holes in what still stands.
    if (!razed && b.Type != Kind::Crane) {
        // Paints where the layer already has something and leaves its transparency alone, so soot
        // does not hang in the sky beyond the wall. It must be set back afterwards, as beams and
        // rubble are drawn over empty pixels too.
        p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        // Damage shares of 0.25, 0.5 and 0.75 give 1, 2 and 3 holes at most; a hole is dropped
        // when too little wall is left at its place.
        const int holes = 1 + int(f * 3.5);
        for (int h = 0; h < holes; ++h) {
            const double x = rnd.Range(bodyL + 8, bodyR - 8);
            const double yTop = line[size_t(std::clamp(int(x), 0, b.Width))] + 10;
            // Keeps holes 10 below the break and 22 above the ground. Where the break is already
            // too low there is no room between the two limits, so the hole is skipped.
            if (yTop > ground - 22)
                continue;
            const double y = rnd.Range(yTop, std::max(yTop, ground - 22.0));
            const double r = rnd.Range(4, 6 + 5 * f);
            QPainterPath hole;
            for (int k = 0; k < 9; ++k) {
                const double a = 2 * kPi * k / 9;
                const double rr = r * rnd.Range(0.6, 1.15);
                const QPointF pt(x + rr * std::cos(a), y + rr * std::sin(a));
                k == 0 ? hole.moveTo(pt) : hole.lineTo(pt);
            }
            hole.closeSubpath();
            QRadialGradient soot(QPointF(x, y), r * 2);
            soot.setColorAt(0, QColor(0x20, 0x1a, 0x18, 200));
            soot.setColorAt(1, QColor(0x20, 0x1a, 0x18, 0));
            p.setPen(Qt::NoPen);
            p.setBrush(soot);
            p.drawEllipse(QPointF(x, y), r * 2, r * 2);
            p.setBrush(QColor(0x2e, 0x24, 0x20));
            p.setPen(QPen(QColor(0x5a, 0x44, 0x36), 1));
            p.drawPath(hole);
        }
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }

    // Bent beams sticking out of the break.
    if (!razed && f >= 0.45) {
        p.setPen(QPen(QColor(0x3c, 0x34, 0x30), 1.6));
        for (int k = 0; k < 3; ++k) {
            const double x = rnd.Range(bodyL + 6, bodyR - 6);
            const double y = line[size_t(std::clamp(int(x), 0, b.Width))] + 2;
            const double len = rnd.Range(5, 11);
            const double lean = rnd.Range(-0.6, 0.6);
            // The end of the beam is held inside the column and no higher than the intact
            // building, so a stray beam neither gets cut off at the side nor makes the stage
            // pictures taller.
            p.drawLine(QPointF(x, y), QPointF(std::clamp(x + len * lean, 1.0, b.Width - 1.0),
                                              std::max<double>(top, y - len)));
        }
    }

    // The rubble heap on the street.
    const double heapW = std::min(double(b.Width) - 2, b.BodyW * (0.55 + 0.5 * f) + 8);
    // The razed heap is 18 to 28 high, enough to bury most of the stump; the other stages get 7,
    // 10 and 13 for damage shares of 0.25, 0.5 and 0.75.
    const double heapH = razed ? 18 + std::min(10.0, hb * 0.05) : 4 + 12 * f;
    const double cx = b.Width / 2.0 + rnd.Range(-4, 4);
    QPainterPath heap;
    heap.moveTo(cx - heapW / 2, ground);
    const int bumps = 9;
    for (int k = 1; k < bumps; ++k) {
        const double t = double(k) / bumps;
        // A half sine gives the mound its shape, zero at both ends and highest in the middle, and
        // the random factor makes the bumps. The chunks below use the same curve, scaled by 0.9 at
        // most, to stay mostly within the heap.
        const double hh = heapH * std::sin(t * kPi) * rnd.Range(0.7, 1.1);
        heap.lineTo(cx - heapW / 2 + heapW * t, ground - hh);
    }
    heap.lineTo(cx + heapW / 2, ground);
    heap.closeSubpath();
    QLinearGradient rubble(0, ground - heapH, 0, ground);
    rubble.setColorAt(0, Mix(Shade(wall, 0.8), QColor(0x8c, 0x84, 0x7c), 0.4));
    rubble.setColorAt(1, Mix(Shade(wall, 0.45), QColor(0x4a, 0x44, 0x40), 0.5));
    p.setBrush(rubble);
    p.setPen(QPen(QColor(0x3e, 0x36, 0x32), 1));
    p.drawPath(heap);
    const int chunks = int(6 + 14 * f);
    for (int k = 0; k < chunks; ++k) {
        const double t = rnd.Range(0.12, 0.88);
        const double x = cx - heapW / 2 + heapW * t;
        const double y = ground - heapH * std::sin(t * kPi) * rnd.Range(0.2, 0.9);
        p.save();
        p.translate(x, y);
        p.rotate(rnd.Range(-40, 40));
        const int kind = rnd.Int(0, 3);
        p.setBrush(kind == 0   ? b.RoofColour
                   : kind == 1 ? QColor(0x9a, 0x94, 0x8c)
                               : Shade(wall, rnd.Range(0.7, 1.05)));
        p.setPen(QPen(QColor(0x3a, 0x30, 0x2c), 0.8));
        const double s = rnd.Range(1.8, 3.6);
        p.drawRect(QRectF(-s, -s * 0.6, 2 * s, 1.2 * s));
        p.restore();
    }
    p.end();
    return layer;
}

// ---- backdrops ----

void Clouds(QPainter& p, TLcg& rnd, int count, double yMin, double yMax, const QColor& colour, int alpha) {
    p.setPen(Qt::NoPen);
    for (int k = 0; k < count; ++k) {
        // Centres may lie up to 40 pixels outside the picture, so that clouds are also cut by its
        // sides. The five ellipses of a cloud overlap, and being translucent they build up a
        // denser middle.
        const double x = rnd.Range(-40, kW + 40), y = rnd.Range(yMin, yMax), w = rnd.Range(70, 160);
        QColor c = colour;
        c.setAlpha(alpha);
        p.setBrush(c);
        for (int s = 0; s < 5; ++s)
            p.drawEllipse(QPointF(x + (s - 2) * w / 6, y - (s == 2  ? 8
                                                            : s % 2 ? 4
                                                                    : 0)),
                          w / 5, w / 9 + (s == 2 ? 6 : 2));
    }
}

// Covers everything from the ground line down and must come after the scenery, whose lower parts
// it hides. The kerb takes the first two rows, below the area that stage pictures cover, so no
// damage picture touches it.
void Street(QPainter& p, int ground, const QColor& top, const QColor& bottom, const QColor& kerb) {
    QLinearGradient g(0, ground, 0, kH);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(QRectF(0, ground, kW, kH - ground), g);
    p.fillRect(QRectF(0, ground, kW, 2), kerb);
}

// Distant roofs and towers, one flat tone.
void FarSkyline(QPainter& p, TLcg& rnd, double base, double low, double high, const QColor& colour,
                bool towers, const QColor* lit = nullptr) {
    p.setPen(Qt::NoPen);
    double x = -10;
    while (x < kW) {
        const double w = rnd.Range(24, 60), h = rnd.Range(low, high);
        // Set again for every block, because the lit windows of the one before leave their own
        // colour in the brush.
        p.setBrush(colour);
        p.drawRect(QRectF(x, base - h, w, h + 1));
        if (towers && rnd.Next() < 0.3) {
            QPainterPath roof;
            roof.moveTo(x + 2, base - h);
            roof.lineTo(x + w / 2, base - h - rnd.Range(14, 40));
            roof.lineTo(x + w - 2, base - h);
            roof.closeSubpath();
            p.drawPath(roof);
        }
        // Tries one window per 6 pixels of height and keeps about a third: a block 120 high has 20
        // tries. The limits keep the dots inside the block. Without a lit colour nothing is drawn
        // from the generator here, so passing one changes all later blocks.
        if (lit)
            for (int k = 0; k < int(h / 6); ++k)
                if (rnd.Next() < 0.35) {
                    p.setBrush(*lit);
                    p.drawRect(QRectF(x + rnd.Range(3, w - 6), base - rnd.Range(6, h - 4), 2, 2));
                }
        // Steps on by a little less than the width, so blocks touch or overlap and no sky shows
        // between them. The step is at least 18, so the loop comes to an end.
        x += w - rnd.Range(0, 6);
    }
}

// An evening sky painted back to front: sun, clouds, hills, far roofs, then the street over their
// feet. Clouds and skyline draw from one generator in turn, so changing the number of clouds also
// changes the roofs behind the town.
QImage OldTownBackdrop(const TTown& town) {
    QImage img = assets::OpaqueCanvas(kW, kH);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, town.Ground);
    sky.setColorAt(0, QColor(0x2c, 0x4c, 0x86));
    sky.setColorAt(0.55, QColor(0x8a, 0x8e, 0xb8));
    sky.setColorAt(0.85, QColor(0xf0, 0xb8, 0x8a));
    sky.setColorAt(1, QColor(0xf6, 0xd0, 0x98));
    p.fillRect(QRect(0, 0, kW, kH), sky);
    QRadialGradient sun(QPointF(610, 330), 70);
    sun.setColorAt(0, QColor(0xff, 0xf0, 0xc0, 255));
    sun.setColorAt(0.3, QColor(0xff, 0xd8, 0x90, 200));
    sun.setColorAt(1, QColor(0xff, 0xd0, 0x90, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sun);
    p.drawEllipse(QPointF(610, 330), 70, 70);
    TLcg rnd(1001);
    Clouds(p, rnd, 7, 60, 240, QColor(0xf6, 0xe2, 0xd6), 120);
    // The ridge is two sine waves added together, between y 332 and 388. The path starts and ends
    // on the ground line, which closes the shape below it.
    QPainterPath hills(QPointF(0, town.Ground));
    for (int x = 0; x <= kW; x += 20)
        hills.lineTo(x, 360 + 18 * std::sin(x / 90.0) + 10 * std::sin(x / 37.0));
    hills.lineTo(kW, town.Ground);
    p.setBrush(QColor(0x8a, 0x86, 0xa8));
    p.drawPath(hills);
    FarSkyline(p, rnd, town.Ground, 60, 120, QColor(0x74, 0x6e, 0x94), true);
    Street(p, town.Ground, QColor(0x9a, 0x8c, 0x7e), QColor(0x6e, 0x62, 0x58), QColor(0xc8, 0xbc, 0xac));
    // Cobbles.
    p.setPen(QPen(QColor(0x80, 0x74, 0x68), 1));
    // Rows 6 apart with a stone every 10 pixels. The integer division makes odd rows start 5
    // pixels further right, giving a brick-like bond: with the ground at 492 the rows at 498, 504
    // and 510 start at 5, 0 and 5.
    for (int y = town.Ground + 6; y < kH; y += 6)
        for (int x = (y / 6) % 2 * 5; x < kW; x += 10)
            p.drawLine(QPointF(x, y), QPointF(x + 6, y));
    p.end();
    return img;
}

// The sky gradient ends at the horizon, though the fill covers the whole picture; sea and quay are
// then laid over the lower part. Headland and ship are placed relative to the horizon, so moving
// it carries them along, while the sea stretches to meet the ground line.
QImage HarbourBackdrop(const TTown& town) {
    QImage img = assets::OpaqueCanvas(kW, kH);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double horizon = 392;
    QLinearGradient sky(0, 0, 0, horizon);
    sky.setColorAt(0, QColor(0x3c, 0x7c, 0xcc));
    sky.setColorAt(1, QColor(0xc6, 0xe2, 0xf4));
    p.fillRect(QRect(0, 0, kW, kH), sky);
    TLcg rnd(2002);
    Clouds(p, rnd, 9, 50, 280, QColor(0xff, 0xff, 0xff), 170);
    QLinearGradient sea(0, horizon, 0, town.Ground);
    sea.setColorAt(0, QColor(0x5a, 0x98, 0xc0));
    sea.setColorAt(1, QColor(0x24, 0x5e, 0x8a));
    p.fillRect(QRectF(0, horizon, kW, town.Ground - horizon), sea);
    p.setPen(QPen(QColor(0xa8, 0xd0, 0xe8), 1));
    for (int k = 0; k < 60; ++k) { // glints on the water
        const double x = rnd.Range(0, kW), y = rnd.Range(horizon + 4, town.Ground - 4);
        p.drawLine(QPointF(x, y), QPointF(x + rnd.Range(4, 12), y));
    }
    // A far headland and a ship on the horizon.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x7c, 0x9c, 0xb4));
    QPainterPath land(QPointF(520, horizon));
    land.cubicTo(580, horizon - 22, 700, horizon - 30, kW, horizon - 18);
    land.lineTo(kW, horizon);
    land.closeSubpath();
    p.drawPath(land);
    p.setBrush(QColor(0x4c, 0x5c, 0x70));
    QPainterPath ship;
    ship.moveTo(150, horizon - 2);
    ship.lineTo(146, horizon - 12);
    ship.lineTo(240, horizon - 12);
    ship.lineTo(234, horizon - 2);
    ship.closeSubpath();
    ship.addRect(QRectF(200, horizon - 24, 22, 12));
    ship.addRect(QRectF(206, horizon - 34, 6, 10));
    p.drawPath(ship);
    Street(p, town.Ground, QColor(0xa8, 0xa2, 0x96), QColor(0x76, 0x70, 0x68), QColor(0xd8, 0xd2, 0xc4));
    p.setPen(QPen(QColor(0x8a, 0x84, 0x7a), 1));
    for (int x = 0; x < kW; x += 24) // quay slabs
        p.drawLine(QPointF(x, town.Ground + 2), QPointF(x, kH));
    p.end();
    return img;
}

QImage CityBackdrop(const TTown& town) {
    QImage img = assets::OpaqueCanvas(kW, kH);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, town.Ground);
    sky.setColorAt(0, QColor(0x10, 0x1c, 0x3c));
    sky.setColorAt(0.55, QColor(0x34, 0x2e, 0x66));
    sky.setColorAt(0.85, QColor(0xb0, 0x5a, 0x6c));
    sky.setColorAt(1, QColor(0xf0, 0x96, 0x6a));
    p.fillRect(QRect(0, 0, kW, kH), sky);
    TLcg rnd(3003);
    p.setPen(Qt::NoPen);
    for (int k = 0; k < 90; ++k) { // stars
        const double y = rnd.Range(4, 250);
        // Stars fade towards the bright horizon: alpha is 217 at y 4 and 36 at y 250. The divisor
        // must stay above the largest y or the alpha would turn negative.
        p.setBrush(QColor(0xff, 0xff, 0xf0, int(220 * (1 - y / 300))));
        const double r = rnd.Range(0.5, 1.3);
        p.drawEllipse(QPointF(rnd.Range(0, kW), y), r, r);
    }
    p.setBrush(QColor(0xfa, 0xf2, 0xd8));
    p.drawEllipse(QPointF(130, 80), 20, 20);
    // The crescent is a full disc partly covered by a second one in the colour of the top of the
    // sky. If that sky colour or the moon's height changes, this colour has to follow or the
    // covering disc shows.
    p.setBrush(QColor(0x10, 0x1c, 0x3c)); // the moon's shadow
    p.drawEllipse(QPointF(140, 74), 18, 18);
    const QColor lit(0xff, 0xd8, 0x80);
    // The taller, darker row goes first and the lower, lighter one in front of it, which gives
    // depth. In the other order the tall blocks would hide most of the low ones.
    FarSkyline(p, rnd, town.Ground, 90, 200, QColor(0x2a, 0x2c, 0x56), false, &lit);
    FarSkyline(p, rnd, town.Ground, 40, 110, QColor(0x3a, 0x36, 0x66), false, &lit);
    Street(p, town.Ground, QColor(0x4a, 0x4e, 0x5a), QColor(0x2a, 0x2c, 0x34), QColor(0x9a, 0x9e, 0xaa));
    p.setPen(QPen(QColor(0xe8, 0xe0, 0xa0), 2));
    for (int x = 10; x < kW; x += 40) // lane marks
        p.drawLine(QPointF(x, town.Ground + 12), QPointF(x + 18, town.Ground + 12));
    p.end();
    return img;
}

// ---- the towns ----

std::vector<TTown> Towns() {
    std::vector<TTown> towns;
    const QColor tile(0xb8, 0x4a, 0x2e), copper(0x5e, 0xa8, 0x8c), slate(0x5a, 0x62, 0x74);
    const QColor cream(0xf4, 0xec, 0xd8), white(0xfa, 0xf6, 0xee);
    // Values follow the field order of TTown and TBuilding: a building starts with column width,
    // kind, facade width, facade height, roof and roof height, and ends with stages and seed.
    // Building order is the order on the street from left to right, and it sets the numbers in the
    // picture names.
    towns.push_back({"m_stare_miasto",
                     u"Stare Miasto",
                     492,
                     OldTownBackdrop,
                     QColor(0x3a, 0x4a, 0x66),
                     QColor(0xff, 0xd0, 0x70),
                     {
                         {100, Kind::House, 88, 190, Top::Stepped, 60, QColor(0xe8, 0xc8, 0x6a), tile, cream,
                          4, 3, false, 0.15, 4, 11},
                         {90, Kind::House, 80, 170, Top::Gable, 52, QColor(0xe0, 0x9a, 0x9a), tile, cream, 4,
                          3, false, 0.2, 4, 12},
                         {110, Kind::Tower, 64, 250, Top::Spire, 150, QColor(0xb0, 0x5a, 0x40), copper,
                          QColor(0xe8, 0xd8, 0xc0), 6, 2, true, 0.1, 5, 13},
                         {120, Kind::House, 112, 180, Top::Clock, 80, QColor(0xf0, 0xe4, 0xc4), tile, white,
                          3, 5, true, 0.25, 5, 14},
                         {90, Kind::House, 80, 200, Top::Mansard, 36, QColor(0x8c, 0xc0, 0xb0), slate, cream,
                          5, 3, false, 0.2, 4, 15},
                         {100, Kind::Tower, 70, 210, Top::Pyramid, 70, QColor(0xa8, 0x54, 0x3a), tile,
                          QColor(0xe0, 0xcc, 0xb0), 4, 2, true, 0.0, 4, 16},
                         {90, Kind::House, 80, 160, Top::Gable, 48, QColor(0xe6, 0xb0, 0x70), tile, cream, 4,
                          3, false, 0.2, 4, 17},
                         {100, Kind::House, 90, 186, Top::Stepped, 56, QColor(0xc8, 0xb0, 0xd8), tile, cream,
                          4, 3, false, 0.15, 4, 18},
                     }});
    const QColor brick(0xa4, 0x4e, 0x36), steel(0xd8, 0x9a, 0x2a);
    // Lighthouse, crane and silo carry Top::Flat and zero window counts as mere fillers. Their
    // TopH does count, since their own drawing functions use it.
    towns.push_back(
        {"m_port",
         u"Port",
         496,
         HarbourBackdrop,
         QColor(0x3a, 0x52, 0x6c),
         QColor(0xff, 0xe0, 0x90),
         {
             {90, Kind::Lighthouse, 44, 250, Top::Flat, 38, QColor(0xd0, 0x34, 0x2c),
              QColor(0x2e, 0x3a, 0x48), white, 0, 0, false, 0, 5, 21},
             {120, Kind::House, 110, 200, Top::Gable, 70, brick, QColor(0x5a, 0x3a, 0x2e), cream, 5, 4, true,
              0.0, 4, 22},
             {110, Kind::Crane, 50, 250, Top::Flat, 30, steel, QColor(0x2c, 0x6c, 0xb8), white, 0, 0, false,
              0, 4, 23},
             {110, Kind::House, 96, 170, Top::Antenna, 60, QColor(0xe8, 0xe4, 0xda), slate,
              QColor(0x4a, 0x6c, 0x9a), 4, 4, false, 0.1, 4, 24},
             {120, Kind::House, 112, 120, Top::Curved, 22, QColor(0x7c, 0x94, 0xa8), slate,
              QColor(0xd8, 0xe0, 0xe8), 2, 5, false, 0.0, 4, 25},
             {110, Kind::Silo, 96, 210, Top::Flat, 18, QColor(0xd8, 0xd2, 0xc4), QColor(0x8a, 0x84, 0x7a),
              white, 0, 0, false, 0, 5, 26},
             {140, Kind::House, 120, 190, Top::Clock, 76, brick, copper, cream, 4, 5, true, 0.1, 5, 27},
         }});
    const QColor glassBlue(0x4a, 0x7c, 0xb0), glassGreen(0x4a, 0x98, 0x90), concrete(0xb4, 0xb0, 0xaa);
    towns.push_back(
        {"m_srodmiescie",
         u"Śródmieście",
         494,
         CityBackdrop,
         QColor(0x26, 0x34, 0x54),
         QColor(0xff, 0xd4, 0x7a),
         {
             {100, Kind::Glass, 84, 290, Top::Slant, 40, glassBlue, slate, cream, 16, 4, false, 0.3, 5, 31},
             {110, Kind::House, 100, 220, Top::Antenna, 50, concrete, slate, QColor(0x8a, 0x86, 0x80), 8, 5,
              false, 0.45, 5, 32},
             {100, Kind::Glass, 80, 330, Top::Antenna, 60, QColor(0x5a, 0x6a, 0x90), slate, cream, 20, 3,
              false, 0.35, 6, 33},
             {110, Kind::House, 100, 240, Top::Curved, 26, QColor(0xd8, 0xc4, 0xa8), slate,
              QColor(0x9a, 0x86, 0x6c), 9, 4, false, 0.55, 5, 34},
             {90, Kind::Needle, 60, 360, Top::Flat, 40, QColor(0xd8, 0xdc, 0xe4), QColor(0x9a, 0xa6, 0xb8),
              white, 0, 0, false, 0, 5, 35},
             {100, Kind::House, 92, 200, Top::Parapet, 6, QColor(0xc8, 0x8c, 0x6c), slate,
              QColor(0xe8, 0xe0, 0xd0), 8, 4, false, 0.5, 5, 36},
             {90, Kind::Glass, 76, 260, Top::Slant, 50, glassGreen, slate, cream, 14, 3, false, 0.3, 5, 37},
             {100, Kind::Glass, 96, 110, Top::Parapet, 6, QColor(0x6a, 0x5a, 0x8a), slate, cream, 3, 4, false,
              0.7, 4, 38},
         }});
    return towns;
}

void WriteText(const QString& path, const QString& text) {
    // Creates the town's folder if needed, so the text does not depend on pictures having been
    // saved there before.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    const QByteArray bytes = text.toUtf8(); // the data build turns ".txt" members into cp1250
    // A short write counts as a failure too, and the program ends with an error code so that a
    // build does not go on with a broken text.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "assetgen: cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

// The rows of one building column as the first pass measured them.
struct TColumnRows {
    int IntactTop = 0; // the intact building's highest row
    int Top = 0;       // the first row of its stage pictures (they run down to the ground line)
};

// Per town folder, filled by the first pass and read by the 2x pass.
std::map<QString, std::vector<TColumnRows>>& MeasuredRows() {
    // Lives as long as the program, so the rows survive from one call of the drawer to the next.
    // It is handed out by reference because WriteTown fills it in place.
    static std::map<QString, std::vector<TColumnRows>> rows;
    return rows;
}

// For each column it draws the intact building and all its stages first, because the height and
// mask of a stage picture depend on all of them together. Then it cuts the backdrop, lays a stage
// over it and blanks what is not needed. The intact building goes into the background as well. The
// first pass also measures rows and writes the texts; the 2x pass just reads the rows.
void WriteTown(const QString& root, const TTown& town) {
    const QString folder = QStringLiteral("bomber/%1/").arg(QLatin1String(town.Folder));
    const int scale = assets::Scale();
    const bool first = assets::FirstPass();
    // A town not seen before gets an empty list here. In the 2x pass that fails the size check
    // below and stops the program, instead of producing pictures cut from wrong rows.
    std::vector<TColumnRows>& measured = MeasuredRows()[folder];
    if (first)
        measured.assign(town.Buildings.size(), TColumnRows{});
    else if (measured.size() != town.Buildings.size()) {
        std::fprintf(stderr, "assetgen: town %s was not measured before its 2x pass\n", town.Folder);
        std::exit(1);
    }
    QImage backdrop = town.Backdrop(town);
    NoPureBlack(backdrop);
    // The backdrop itself must stay free of buildings: the stage pictures are cut from it to show
    // the scenery where a wall has fallen.
    QImage background = backdrop.copy();
    background.setDevicePixelRatio(backdrop.devicePixelRatio());
    QString ini = QStringLiteral("#,%1\r\n").arg(town.Buildings.size());
    int x = 0;
    for (size_t c = 0; c < town.Buildings.size(); ++c) {
        const TBuilding& b = town.Buildings[c];
        TColumnRows& rows = measured[c];
        const QImage intact = IntactLayer(town, b);
        if (first)
            rows.IntactTop = TopIn(intact, 0, b.Width, town.Ground);
        std::vector<QImage> stages;
        for (int s = 0; s < b.Stages; ++s)
            stages.push_back(DamagedLayer(town, b, intact, rows.IntactTop, s));
        {
            // The block ends the painter before the image is used again.
            QPainter p(&background);
            p.drawImage(x, 0, intact);
        }
        // The rows every stage picture spans: from the highest point of the building or any stage
        // down to the ground line.
        if (first) {
            rows.Top = rows.IntactTop;
            for (const QImage& s : stages)
                rows.Top = std::min(rows.Top, TopIn(s, 0, b.Width, town.Ground));
        }
        const int top = rows.Top;
        // The ground row itself is not included: with top 92 and ground 494 the picture is 402
        // rows high and its last row is 493.
        const int height = town.Ground - top;
        // Looks at a strip 20 pixels wide in the middle of the column, so the result can lie below
        // the overall top, for example when a broken wall is higher at one side. An empty strip
        // yields the ground line.
        const auto roofAt = [&](const QImage& layer) {
            return TopIn(layer, b.Width / 2 - 10, b.Width / 2 + 10, town.Ground);
        };
        if (first)
            ini += QStringLiteral("@,%1,%2,%3\r\n").arg(c + 1).arg(top).arg(roofAt(intact) - top);
        for (int s = 0; s < b.Stages; ++s) {
            // Copying works in device pixels, hence the factors. Once the ratio is set the painter
            // works in program pixels, which is why the layer is moved by -top and not by -top *
            // scale.
            QImage pic = backdrop.copy(x * scale, top * scale, b.Width * scale, height * scale);
            pic.setDevicePixelRatio(scale);
            {
                QPainter p(&pic);
                p.drawImage(0, -top, stages[size_t(s)]);
            }
            // Has to run before the mask below: afterwards it would also change the black that is
            // meant to be transparent.
            NoPureBlack(pic);
            // Black (transparent) where neither the building nor any of its stages ever drew.
            for (int yy = 0; yy < height * scale; ++yy)
                for (int xx = 0; xx < b.Width * scale; ++xx) {
                    // The mask is the same for every stage of the column. Where the roof used to
                    // be, the picture of stage 0 holds backdrop and not black, and so wipes the
                    // roof away when it is drawn over an earlier picture.
                    bool used = qAlpha(intact.pixel(xx, top * scale + yy)) > 0;
                    for (size_t k = 0; !used && k < stages.size(); ++k)
                        used = qAlpha(stages[k].pixel(xx, top * scale + yy)) > 0;
                    if (!used)
                        pic.setPixel(xx, yy, qRgb(0, 0, 0));
                }
            // Columns count from 1 but stages from 0, so "k3_0" is the third building razed. The
            // town.ini lines use the same name, followed by the top row and the roof's distance
            // below it.
            const QString member = QStringLiteral("k%1_%2").arg(c + 1).arg(s);
            assets::SaveBmp(pic, folder + member + ".bmp");
            if (first)
                ini += QStringLiteral("%1.bmp,%2,%3\r\n")
                           .arg(member)
                           .arg(top)
                           .arg(roofAt(stages[size_t(s)]) - top);
        }
        x += b.Width;
    }
    // The check comes after the stage pictures are saved but before the background and the texts,
    // so a town that is too wide leaves no town.ini from this run. A town narrower than the screen
    // passes.
    if (x > kW) {
        std::fprintf(stderr, "assetgen: town %s is %d pixels wide\n", town.Folder, x);
        std::exit(1);
    }
    // The buildings were painted after the first call, so their own black pixels have to be dealt
    // with here.
    NoPureBlack(background);
    assets::SaveBmp(background, folder + "background.bmp");
    if (!first)
        return; // the town's text is the same at every scale
    WriteText(root + "/" + folder + "town.ini", ini);
    WriteText(root + "/" + folder + "opis.txt",
              QStringLiteral("name=%1\r\nGround=%2\r\n").arg(QString::fromUtf16(town.Name)).arg(town.Ground));
}

void DrawBomberTowns(const QString& root) {
    for (const TTown& town : Towns())
        WriteTown(root, town);
}

// The initialiser registers the drawer at program start, and the constant itself is not read here.
// With alsoAt2x the drawer also runs for the 2x pictures, which works because the first pass of
// the same program run has filled MeasuredRows.
const bool Registered = assets::RegisterDrawer("bomber-towns", &DrawBomberTowns, /*alsoAt2x=*/true);

} // namespace

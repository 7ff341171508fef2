// The bomber's falling things and blasts, image lists of "bomber\bomber.zlb":
// - "BOMBS.DXG": one bomb per letter of the Polish alphabet in both cases and per digit, each item
//   named by its single cp1250 character, eight 40 x 64 patterns of spinning tail fins and a
//   pulsing nose lamp; lower-case bombs are slate, capitals crimson with a glowing label rim,
//   digits amber. The letter sits dark on a light label, upright, as the student reads it.
// - "MIDEXPLOSION.DXG": a blast on a roof, one 88 x 88 item per frame (the scene steps through the
//   list's items, one per frame): a flash, a burst throwing bricks and a thinning cloud of dust.
// - "BIGEXPLOSION.DXG": a blast on the ground, one 128 x 128 item per frame whose bottom edge is
//   the ground: a fireball rising into a smoke mushroom over a ground ring of dust.
// Each list also at twice the pixels ("BOMBS@2x.DXG" and so on), the same items and patterns.
#include "BomberArt.h"
#include "GameArt.h"
#include "common/Cp1250.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace {

using namespace bomberart;

constexpr double kPi = 3.14159265358979323846;

// ---- bombs ----

constexpr int kBombW = 40;
constexpr int kBombH = 64;
constexpr int kBombFrames = 8;

struct TBombLook {
    QColor Body;
    QColor Lamp;
    bool RimGlow;
};

const TBombLook kLower{QColor(0x4b, 0x5d, 0x73), QColor(0xff, 0x8a, 0x1e), false};
const TBombLook kUpper{QColor(0xb0, 0x34, 0x2e), QColor(0xff, 0xe0, 0x4a), true};
const TBombLook kDigit{QColor(0xd0, 0x8c, 0x1c), QColor(0x7d, 0xf0, 0x6a), false};
const QColor kOutline(0x1c, 0x22, 0x2e);

// One tail fin seen from the side at a turn angle: its visible half-width is sin(angle). It runs
// along the tail and sweeps down into the body.
void DrawFin(QPainter& p, double cx, double span, const QColor& colour) {
    const double root = span < 0 ? -3.5 : 3.5;
    QPainterPath fin;
    fin.moveTo(cx + root * 0.5, 2.5);
    fin.lineTo(cx + span, 2.5);
    fin.lineTo(cx + span, 9);
    fin.lineTo(cx + root * 1.6, 18);
    fin.lineTo(cx + root * 0.5, 18);
    fin.closeSubpath();
    p.setBrush(colour);
    p.drawPath(fin);
}

QImage BombPattern(const QString& letter, const TBombLook& look, int frame) {
    QImage img = assets::Canvas(kBombW, kBombH);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const double cx = kBombW / 2.0;
    const double turn = frame * (kPi / 2) / kBombFrames; // four fins: a quarter turn repeats
    const double pulse = 0.5 + 0.5 * std::cos(2 * kPi * frame / kBombFrames);
    p.setPen(QPen(kOutline, 1.2));

    // Fins behind the tail first, then the tail, then the fins in front.
    struct Fin {
        double span, depth;
    };
    std::vector<Fin> fins;
    for (int k = 0; k < 4; ++k) {
        const double a = turn + k * kPi / 2 + kPi / 4;
        fins.push_back({std::sin(a) * 15.5, std::cos(a)});
    }
    for (const Fin& f : fins)
        if (f.depth < 0)
            DrawFin(p, cx, f.span, Shade(look.Body, 0.55));
    QLinearGradient tail(cx - 5, 0, cx + 5, 0);
    tail.setColorAt(0, Shade(look.Body, 0.6));
    tail.setColorAt(0.4, Shade(look.Body, 1.25));
    tail.setColorAt(1, Shade(look.Body, 0.6));
    p.setBrush(tail);
    QPainterPath cone;
    cone.moveTo(cx - 3.5, 1.5);
    cone.lineTo(cx + 3.5, 1.5);
    cone.lineTo(cx + 7, 19);
    cone.lineTo(cx - 7, 19);
    cone.closeSubpath();
    p.drawPath(cone);
    for (const Fin& f : fins)
        if (f.depth >= 0)
            DrawFin(p, cx, f.span, Mix(Shade(look.Body, 0.8), Shade(look.Body, 1.35), f.depth));
    // The ring that braces the fin tips.
    QLinearGradient ring(cx - 15, 0, cx + 15, 0);
    ring.setColorAt(0, Shade(look.Body, 0.55));
    ring.setColorAt(0.3, Shade(look.Body, 1.4));
    ring.setColorAt(1, Shade(look.Body, 0.5));
    p.setBrush(ring);
    p.drawRoundedRect(QRectF(cx - 15.5, 1, 31, 5), 1.5, 1.5);

    // The body: an egg pointing down, lit from the upper left.
    QPainterPath body;
    body.moveTo(cx, 14);
    body.cubicTo(cx + 17, 14, cx + 18, 38, cx + 12, 52);
    body.cubicTo(cx + 8, 60, cx + 3, 62.5, cx, 62.5);
    body.cubicTo(cx - 3, 62.5, cx - 8, 60, cx - 12, 52);
    body.cubicTo(cx - 18, 38, cx - 17, 14, cx, 14);
    QLinearGradient shine(cx - 16, 0, cx + 16, 0);
    shine.setColorAt(0, Shade(look.Body, 0.62));
    shine.setColorAt(0.32, Shade(look.Body, 1.45));
    shine.setColorAt(0.55, look.Body);
    shine.setColorAt(1, Shade(look.Body, 0.5));
    p.setBrush(shine);
    p.setPen(QPen(kOutline, 1.4));
    p.drawPath(body);
    // A metal band under the fins.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xc8, 0xcf, 0xd8, 200));
    p.drawRect(QRectF(cx - 13, 19, 26, 2.5));

    // The nose lamp.
    const QPointF lamp(cx, 57.5);
    QRadialGradient glow(lamp, 5);
    glow.setColorAt(0, Mix(look.Lamp, Qt::white, 0.5 * pulse));
    glow.setColorAt(0.6, Mix(Shade(look.Lamp, 0.45), look.Lamp, pulse));
    glow.setColorAt(1, Shade(look.Lamp, 0.35));
    p.setBrush(glow);
    p.setPen(QPen(kOutline, 0.8));
    p.drawEllipse(lamp, 3.4, 3.4);

    // The label with the letter.
    const QPointF centre(cx, 36);
    const double r = 13.5;
    if (look.RimGlow) {
        p.setPen(QPen(Mix(QColor(0x8a, 0x1a, 0x14), look.Lamp, pulse), 3.2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(centre, r + 1.2, r + 1.2);
    }
    QRadialGradient plate(centre + QPointF(-4, -5), r * 1.6);
    plate.setColorAt(0, QColor(0xff, 0xfd, 0xf4));
    plate.setColorAt(1, QColor(0xe4, 0xdc, 0xc4));
    p.setBrush(plate);
    p.setPen(QPen(kOutline, 1.2));
    p.drawEllipse(centre, r, r);
    QFont f = assets::Sans(19, true);
    p.setFont(f);
    p.setPen(assets::pal::Ink);
    // Centre the glyph's own ink, not the line box, so accents and tails stay on the label.
    QPainterPath glyph;
    glyph.addText(0, 0, f, letter);
    const QRectF ink = glyph.boundingRect();
    glyph.translate(centre.x() - ink.center().x(), centre.y() - ink.center().y());
    p.setBrush(assets::pal::Ink);
    p.setPen(Qt::NoPen);
    p.drawPath(glyph);
    p.end();
    return img;
}

QImage BombStrip(const QString& letter, const TBombLook& look) {
    QImage strip = assets::OpaqueCanvas(kBombW * kBombFrames, kBombH);
    strip.fill(Qt::black);
    QPainter p(&strip);
    for (int f = 0; f < kBombFrames; ++f)
        p.drawImage(f * kBombW, 0, KeyOnBlack(BombPattern(letter, look, f), kOutline, 96));
    p.end();
    return strip;
}

std::string Byte(const QString& ch) {
    cp1250::TEncodeReport report;
    const std::string b = cp1250::Encode(ch, &report);
    if (!report.Exact() || b.size() != 1) {
        std::fprintf(stderr, "assetgen: no cp1250 byte for %s\n", qPrintable(ch));
        std::exit(1);
    }
    return b;
}

void WriteBombs(const QString& root) {
    const QString lower = QStringLiteral("aąbcćdeęfghijklłmnńoópqrsśtuvwxyzźż");
    std::vector<TListItem> items;
    for (const QChar c : lower)
        items.push_back({Byte(c), BombStrip(c, kLower), kBombW, kBombH});
    for (const QChar c : lower) {
        const QString upper = QString(c).toUpper();
        items.push_back({Byte(upper), BombStrip(upper, kUpper), kBombW, kBombH});
    }
    for (char d = '0'; d <= '9'; ++d)
        items.push_back({std::string(1, d), BombStrip(QString(QChar(d)), kDigit), kBombW, kBombH});
    WriteBlackKeyedList(root, kBomberFolder + "BOMBS.DXG", items);
}

// ---- explosions ----

// A soft blob of colour.
void Puff(QPainter& p, QPointF at, double r, const QColor& inner, const QColor& outer, double alpha) {
    if (r <= 0.3 || alpha <= 0.01)
        return;
    QRadialGradient g(at, r);
    QColor a = inner, b = outer;
    a.setAlphaF(std::clamp(alpha, 0.0, 1.0));
    b.setAlphaF(0);
    g.setColorAt(0, a);
    g.setColorAt(
        0.7, QColor(inner.red(), inner.green(), inner.blue(), int(255 * std::clamp(alpha, 0.0, 1.0) * 0.9)));
    g.setColorAt(1, b);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(at, r, r);
}

// Fire colour from white-hot (heat 1) through orange to a dull red (heat 0).
QColor Fire(double heat) {
    heat = std::clamp(heat, 0.0, 1.0);
    if (heat > 0.66)
        return Mix(QColor(0xff, 0xc2, 0x3c), QColor(0xff, 0xfb, 0xe0), (heat - 0.66) / 0.34);
    if (heat > 0.33)
        return Mix(QColor(0xf0, 0x5a, 0x14), QColor(0xff, 0xc2, 0x3c), (heat - 0.33) / 0.33);
    return Mix(QColor(0x8a, 0x26, 0x10), QColor(0xf0, 0x5a, 0x14), heat / 0.33);
}

constexpr int kMidSide = 96;
constexpr int kMidFrames = 12;

QImage MidFrame(int frame) {
    QImage img = assets::Canvas(kMidSide, kMidSide);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double t = double(frame) / (kMidFrames - 1); // 0 .. 1
    // The scene puts the top of this picture a bomb's height (64) above the roof it hit.
    const QPointF c(kMidSide / 2.0, 62);
    TLcg rnd(77);
    // Dust: grey-brown puffs that grow and thin out.
    const double dust = std::clamp((t - 0.1) / 0.9, 0.0, 1.0);
    for (int k = 0; k < 9; ++k) {
        const double a = 2 * kPi * k / 9 + rnd.Range(-0.3, 0.3);
        const double d = (8 + 16 * dust) * rnd.Range(0.6, 1.0);
        const QPointF at(c.x() + d * std::cos(a), c.y() + d * std::sin(a) * 0.8 + 6 * dust);
        Puff(p, at, 9 + 12 * dust, QColor(0x9a, 0x8c, 0x7e), QColor(0x6a, 0x60, 0x58),
             dust > 0 ? 0.95 * (1 - dust * dust) : 0);
    }
    // The burst of fire.
    if (t < 0.7) {
        const double k = t / 0.7;
        const double r = 6 + 22 * std::sin(k * kPi * 0.55);
        const QPointF up = c - QPointF(0, 10 * k); // the fire climbs as it burns
        Puff(p, up, r * 1.1, Fire(0.55 - 0.4 * k), Fire(0.1), 1.0 - k * 0.6);
        TLcg lumps(303);
        for (int s = 0; s < 9; ++s) {
            const double a = 2 * kPi * s / 9 + lumps.Range(-0.3, 0.3);
            const double d = r * lumps.Range(0.45, 0.8);
            Puff(p, up + QPointF(d * std::cos(a), d * 0.8 * std::sin(a)), r * lumps.Range(0.35, 0.55),
                 Fire(0.85 - 0.6 * k), Fire(0.2), 0.95 - k * 0.7);
        }
        Puff(p, up, r * 0.6, Fire(1.0 - 0.7 * k), Fire(0.5), 1.0 - k * 0.3);
    }
    // The flash: a star of flame tongues in the first frames.
    if (frame < 4) {
        const double k = frame / 3.0;
        QPainterPath star;
        const int tips = 11;
        for (int s = 0; s < 2 * tips; ++s) {
            const double a = kPi * s / tips + 0.2;
            const double r = (s % 2 ? 9 : 20 + (s % 4) * 4) * (0.7 + 0.9 * k);
            const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a) * 0.85);
            s == 0 ? star.moveTo(pt) : star.lineTo(pt);
        }
        star.closeSubpath();
        QRadialGradient g(c, 26 * (0.7 + 0.9 * k));
        g.setColorAt(0, QColor(0xff, 0xff, 0xf4));
        g.setColorAt(0.5, Fire(0.9 - 0.3 * k));
        g.setColorAt(1, Fire(0.45 - 0.2 * k));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawPath(star);
    }
    // Bricks and slivers thrown out and falling back.
    TLcg bricks(91);
    for (int b = 0; b < 14; ++b) {
        const double a = -kPi * bricks.Range(0.05, 0.95);
        const double v = bricks.Range(30, 55);
        const double time = t * 0.9;
        const QPointF at(c.x() + v * std::cos(a) * time, c.y() + v * std::sin(a) * time + 70 * time * time);
        if (t < 0.08 || at.y() > kMidSide - 3 || at.x() < 3 || at.x() > kMidSide - 3)
            continue;
        p.save();
        p.translate(at);
        p.rotate(bricks.Range(0, 360) + 540 * t * (b % 2 ? 1 : -1));
        p.setPen(QPen(QColor(0x3a, 0x22, 0x1a), 0.8));
        p.setBrush(b % 3 == 0 ? QColor(0x8a, 0x8a, 0x8a) : QColor(0xb4, 0x52, 0x34));
        const double s = bricks.Range(2.2, 3.8);
        p.drawRect(QRectF(-s, -s * 0.6, 2 * s, 1.2 * s));
        p.restore();
    }
    p.end();
    return KeyOnBlack(img, QColor(0x50, 0x40, 0x38), 235);
}

constexpr int kBigSide = 128;
constexpr int kBigFrames = 16;

QImage BigFrame(int frame) {
    QImage img = assets::Canvas(kBigSide, kBigSide);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double t = double(frame) / (kBigFrames - 1);
    const double ground = kBigSide - 2;
    const double cx = kBigSide / 2.0;
    // The dust ring rolling out along the ground.
    const double ring = std::clamp(t / 0.8, 0.0, 1.0);
    TLcg rnd(5);
    for (int k = 0; k < 12; ++k) {
        const double side = k % 2 ? 1 : -1;
        const double d = (10 + 48 * ring) * rnd.Range(0.55, 1.0);
        Puff(p, QPointF(cx + side * d, ground - 6 - rnd.Range(0, 6)), 7 + 8 * ring, QColor(0x8e, 0x82, 0x74),
             QColor(0x5a, 0x52, 0x4a), t > 0.05 ? 0.9 * (1 - ring * ring) : 0);
    }
    // The stem and the cap of smoke, rising and thinning.
    const double rise = std::clamp((t - 0.15) / 0.85, 0.0, 1.0);
    const double capY = ground - 30 - 62 * std::sqrt(rise);
    const double smoke = rise > 0 ? std::min(1.0, rise * 4) * (1 - std::pow(rise, 3)) : 0;
    for (int k = 0; k < 6; ++k) {
        const double y = ground - 8 - (ground - 8 - capY) * k / 6.0;
        Puff(p, QPointF(cx + rnd.Range(-3, 3), y), 9 + 3 * rise, QColor(0x6e, 0x66, 0x62),
             QColor(0x44, 0x40, 0x3e), smoke * 0.9);
    }
    for (int k = 0; k < 7; ++k) {
        const double a = kPi + kPi * k / 6;
        const QPointF at(cx + (16 + 10 * rise) * std::cos(a), capY + (9 + 5 * rise) * std::sin(a) + 6);
        Puff(p, at, 13 + 8 * rise, QColor(0x7a, 0x70, 0x6a), QColor(0x48, 0x42, 0x40), smoke);
    }
    // Fire: a dome on the ground that lifts into the cap and cools.
    if (t < 0.75) {
        const double k = t / 0.75;
        const double r = 10 + 26 * std::sin(std::min(1.0, k * 1.6) * kPi / 2);
        const double y = ground - r * 0.8 - (ground - capY - r * 0.6) * k * 0.8;
        Puff(p, QPointF(cx, y), r * 1.2, Fire(0.5 - 0.4 * k), Fire(0.05), 1.0 - 0.7 * k);
        Puff(p, QPointF(cx, y), r * 0.8, Fire(1.0 - 0.8 * k), Fire(0.4), 1.0 - 0.5 * k);
        for (int s = 0; s < 5; ++s) {
            const double a = kPi + kPi * s / 4;
            Puff(p, QPointF(cx + r * 0.7 * std::cos(a), y + r * 0.5 * std::sin(a) + r * 0.2), r * 0.5,
                 Fire(0.9 - 0.7 * k), Fire(0.2), 0.95 - 0.8 * k);
        }
    }
    // The first flash.
    if (frame < 2)
        Puff(p, QPointF(cx, ground - 12), 30 - frame * 8, QColor(0xff, 0xff, 0xf0), QColor(0xff, 0xd0, 0x60),
             1);
    p.end();
    return KeyOnBlack(img, QColor(0x48, 0x40, 0x3c), 235);
}

void WriteExplosions(const QString& root) {
    std::vector<TListItem> mid;
    for (int f = 0; f < kMidFrames; ++f)
        mid.push_back({"Mid" + std::to_string(100 + f).substr(1), MidFrame(f), 0, 0});
    WriteBlackKeyedList(root, kBomberFolder + "MIDEXPLOSION.DXG", mid);
    std::vector<TListItem> big;
    for (int f = 0; f < kBigFrames; ++f)
        big.push_back({"Big" + std::to_string(100 + f).substr(1), BigFrame(f), 0, 0});
    WriteBlackKeyedList(root, kBomberFolder + "BIGEXPLOSION.DXG", big);
}

void DrawBomberSprites(const QString& root) {
    WriteBombs(root);
    WriteExplosions(root);
}

const bool Registered = assets::RegisterDrawer("bomber-sprites", &DrawBomberSprites, /*alsoAt2x=*/true);

} // namespace

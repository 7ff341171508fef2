// Image lists of the games (".DXG" members, format in src/platform/ImageListFile.h). The bomb
// explosion of "bomber\bomber.zlb": one item "Explosion" of eight 48 x 48 patterns on pure black
// (the transparent colour): a flash that swells into a fireball and breaks up into embers. Drawn
// also at twice the pixels ("BOMBEXPLOSION@2x.DXG").
#include "AssetKit.h"
#include "BomberArt.h"

#include <QPainter>
#include <QRadialGradient>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kSide = 48;
constexpr int kFrames = 8;
constexpr double kPi = 3.14159265358979323846;

void DrawExplosionFrame(QPainter& p, int frame, QPointF centre) {
    const double t = double(frame) / (kFrames - 1); // 0 .. 1
    const double radius = 6 + 16 * std::sin(t * kPi * 0.6);
    const double heat = 1.0 - t; // white-yellow early, deep red late
    QRadialGradient g(centre, radius);
    g.setColorAt(0.0, QColor(255, 255, int(120 + 135 * heat)));
    g.setColorAt(0.35, QColor(255, int(150 + 90 * heat), int(40 * heat)));
    g.setColorAt(0.75, QColor(int(200 + 40 * heat), int(60 + 40 * heat), 10));
    g.setColorAt(1.0, QColor(0, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(centre, radius, radius);
    // Embers flying out on fixed rays, fewer and darker as the fire dies.
    const int embers = 10;
    for (int k = 0; k < embers; ++k) {
        const double angle = 2 * kPi * k / embers + 0.37 * (k % 3);
        const double dist = radius * (0.6 + 0.5 * t) + (k % 4);
        const QPointF at(centre.x() + dist * std::cos(angle), centre.y() + dist * std::sin(angle));
        if (at.x() < 3 || at.y() < 3 || at.x() > kSide - 3 || at.y() > kSide - 3)
            continue;
        const double size = 1.2 + 1.6 * (1.0 - t) + (k % 2) * 0.6;
        p.setBrush(QColor(255, int(200 - 120 * t), int(60 * (1 - t))));
        p.drawEllipse(at, size, size);
    }
}

void DrawImageLists(const QString& root) {
    QImage strip = assets::OpaqueCanvas(kSide * kFrames, kSide);
    strip.fill(qRgb(0, 0, 0));
    {
        QPainter p(&strip);
        p.setRenderHint(QPainter::Antialiasing);
        for (int f = 0; f < kFrames; ++f)
            DrawExplosionFrame(p, f, QPointF(f * kSide + kSide / 2.0, kSide / 2.0));
    }
    // Anti-aliased edges that came out almost black would show as a dark fringe: make them black.
    for (int y = 0; y < strip.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(strip.scanLine(y));
        for (int x = 0; x < strip.width(); ++x)
            if (qRed(row[x]) + qGreen(row[x]) + qBlue(row[x]) < 24)
                row[x] = qRgb(0, 0, 0);
    }
    bomberart::WriteBlackKeyedList(root, QStringLiteral("bomber/bomber/BOMBEXPLOSION.DXG"),
                                   {{"Explosion", strip, kSide, kSide}});
}

const bool Registered = assets::RegisterDrawer("imagelists", &DrawImageLists, /*alsoAt2x=*/true);

} // namespace

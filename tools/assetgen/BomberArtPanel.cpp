// The bomber's interface, "bomber\interface.zlb": "panel.bmp", the status panel under the town
// (800 x 88, from y 512 to the bottom of the screen) with the captions of the counters the game
// writes on it, and the faces of the pause and end buttons (idle "zga", hot "zap", pressed
// "zap-in"), the gallery's buttons a little narrower. Every picture also at twice the pixels.
#include "BomberArt.h"
#include "GameArt.h"
#include "Wording.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace {

using namespace assets;

// The town pictures end at this height; the panel fills the rest of the 600-pixel screen.
constexpr int kPanelTop = 512;
constexpr int kPanelH = 600 - kPanelTop;

// The counters are written by the game white, 12 point bold, centred on x with their top at y
// (screen coordinates); each gets a dark well and a caption to its left.
struct TCounter {
    int x, y;
    const char* caption;
};
constexpr TCounter kCounters[] = {
    {330, 533, "zestrzelone:"}, {330, 566, "punkty:"}, {470, 533, "pomyłki:"}, {470, 566, "spadły:"}};
constexpr int kLevelX = 34;
constexpr int kLevelY = 559;

QImage Panel(const TWording& w) {
    QImage img = OpaqueCanvas(800, kPanelH);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, 0, kPanelH);
    bg.setColorAt(0, pal::Navy);
    bg.setColorAt(1, QColor(0x0d, 0x1f, 0x38));
    p.fillRect(QRect(0, 0, 800, kPanelH), bg);
    // A lit edge along the top, where the town's street ends.
    p.fillRect(QRectF(0, 0, 800, 3), pal::Accent);
    p.fillRect(QRectF(0, 3, 800, 1), QColor(0x0a, 0x16, 0x28));
    const auto local = [](int y) { return double(y - kPanelTop); };

    // The level badge on the left.
    const QPointF badge(kLevelX, local(kLevelY) + 9);
    QRadialGradient disc(badge + QPointF(-6, -6), 30);
    disc.setColorAt(0, pal::AccentLight);
    disc.setColorAt(1, QColor(0xc8, 0x7a, 0x10));
    p.setBrush(disc);
    p.setPen(QPen(QColor(0xff, 0xe2, 0xa0), 1.5));
    p.drawEllipse(badge, 22, 22);
    p.setBrush(QColor(0x0a, 0x16, 0x28));
    p.setPen(QPen(QColor(0x5d, 0x7f, 0xa8), 1));
    p.drawEllipse(badge, 15, 15);
    p.setFont(Sans(12, true));
    p.setPen(QColor(0xc9, 0xd8, 0xea));
    p.drawText(QRectF(70, local(kLevelY) - 1, 120, 20), Qt::AlignLeft | Qt::AlignVCenter, w("poziom"));

    // A title between the badge and the counters.
    p.setFont(Sans(18, true));
    p.setPen(pal::AccentLight);
    p.drawText(QRectF(70, local(527), 120, 24), Qt::AlignLeft | Qt::AlignVCenter, w("Bombowiec"));

    for (const TCounter& c : kCounters) {
        p.setPen(QPen(QColor(0x5d, 0x7f, 0xa8), 1));
        p.setBrush(QColor(0x0a, 0x16, 0x28));
        p.drawRoundedRect(QRectF(c.x - 30, local(c.y) - 2, 60, 21), 4, 4);
        p.setFont(Sans(13, true));
        p.setPen(QColor(0xc9, 0xd8, 0xea));
        p.drawText(QRectF(c.x - 36 - 120, local(c.y) - 2, 120, 21), Qt::AlignRight | Qt::AlignVCenter,
                   w(c.caption));
    }
    p.end();
    bomberart::NoPureBlack(img);
    return img;
}

void DrawBomberInterface(const QString&) {
    // Every language's panel and buttons: the English ones go to "en/" in the same archive.
    for (const TWording& w : TWording::All()) {
        const QString folder = QStringLiteral("bomber/interface/") + w.Folder();
        SaveBmp(Panel(w), folder + "panel.bmp");
        WriteGameButtons(
            w, folder, 140,
            {{"pauza", "pauza", QStringLiteral("‖")}, {"koniec", "koniec", QStringLiteral("✕")}});
    }
}

const bool Registered = assets::RegisterDrawer("bomber-interface", &DrawBomberInterface, /*alsoAt2x=*/true);

} // namespace

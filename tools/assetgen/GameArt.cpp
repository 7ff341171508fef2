/*
 * Draws the push buttons shared by the games and saves them as bitmaps. WriteGameButtons goes
 * through a list of buttons, translates each caption and calls GameButtonFace once per state; that
 * function paints the face, flattens it and swaps KeyColor for the games' green. The three faces
 * of a button share size and layout, so one can replace another on screen.
 */
#include "GameArt.h"

#include "AssetKit.h"

#include <QLinearGradient>
#include <QPainter>

namespace assets {

namespace {

const QColor kGreenKey(0, 255, 0);
// The games' backgrounds behind their buttons: the matte of the anti-aliased edges.
const QColor kMatte(0x0d, 0x1f, 0x38);

} // namespace

QImage GameButtonFace(int width, const QString& caption, const QString& glyph, TGameFace face) {
    constexpr int h = 26;
    QImage img = Canvas(width, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // A pressed face sits one pixel lower. Glyph and caption are placed from `body`, so they move
    // with it, and the 1.5 pixel outline still fits into the 26 pixel height.
    const QRectF body(1, face == TGameFace::Pressed ? 2 : 1, width - 2, h - 3);
    QLinearGradient g(body.topLeft(), body.bottomLeft());
    if (face == TGameFace::Idle) {
        g.setColorAt(0, pal::NavyLight);
        g.setColorAt(1, pal::Navy);
    } else if (face == TGameFace::Hot) {
        g.setColorAt(0, pal::AccentLight);
        g.setColorAt(1, pal::Accent);
    } else {
        g.setColorAt(0, QColor(0xc8, 0x7a, 0x10));
        g.setColorAt(1, pal::Accent);
    }
    p.setBrush(g);
    p.setPen(QPen(face == TGameFace::Idle ? QColor(0x5d, 0x7f, 0xa8) : QColor(0xff, 0xe2, 0xa0), 1.5));
    // A radius of half the height makes the ends full half circles.
    p.drawRoundedRect(body, body.height() / 2, body.height() / 2);
    p.setPen(face == TGameFace::Idle ? QColor(0xe6, 0xee, 0xf7) : pal::Ink);
    p.setFont(Sans(14, true));
    p.drawText(QRectF(body.left() + 12, body.top(), 22, body.height()), Qt::AlignCenter, glyph);
    p.setFont(Sans(13, true));
    // Starts where the glyph's box ends, at x 35. A 150 pixel button leaves 104 pixels for the
    // caption.
    p.drawText(body.adjusted(34, 0, -10, 0), Qt::AlignLeft | Qt::AlignVCenter, caption);
    p.end();
    // The region buttons take the bottom-left pixel's colour as their transparent colour: the
    // games' key is pure green.
    QImage flat = FlattenOnKey(img, kMatte).convertToFormat(QImage::Format_RGB32);
    // After the conversion each pixel is a QRgb with full alpha, so rows can be read directly and
    // compared exactly.
    const QRgb key = KeyColor.rgb();
    for (int y = 0; y < flat.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(flat.scanLine(y));
        for (int x = 0; x < flat.width(); ++x)
            if (row[x] == key)
                row[x] = kGreenKey.rgb();
    }
    return flat;
}

void WriteGameButtons(const TWording& wording, const QString& folder, int width,
                      const std::vector<TGameButton>& buttons) {
    for (const TGameButton& b : buttons) {
        // A skipped button writes none of its three files.
        if (!wording.Needs({b.Caption}))
            continue;
        const QString prefix = folder + QStringLiteral("button-%1-").arg(QLatin1String(b.Name));
        const QString caption = wording(b.Caption);
        SaveBmp(GameButtonFace(width, caption, b.Glyph, TGameFace::Idle), prefix + "zga.bmp");
        SaveBmp(GameButtonFace(width, caption, b.Glyph, TGameFace::Hot), prefix + "zap.bmp");
        SaveBmp(GameButtonFace(width, caption, b.Glyph, TGameFace::Pressed), prefix + "zap-in.bmp");
    }
}

} // namespace assets

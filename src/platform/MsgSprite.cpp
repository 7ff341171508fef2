#include "MsgSprite.h"

#include <QFontMetrics>
#include <QPainter>
#include <cmath>
#include <vector>

QFont GameFont(const QString& name, int pointSize, TFontStyles style) {
    QFont font(name);
    font.setPixelSize(std::max(1, int(std::lround(pointSize * 96.0 / 72.0))));
    font.setBold(style.Bold);
    font.setItalic(style.Italic);
    font.setUnderline(style.Underline);
    font.setStrikeOut(style.StrikeOut);
    return font;
}

TMessageSprite* TMessageSprite::Create(TDrawSurface& surface, TEndNotify onEnd, int lifetime,
                                       TFontStyles fontStyle, const QString& fontName, int fontSize,
                                       const QString& text, TSpriteEngine& engine, const TClock& clock) {
    return engine.Make<TMessageSprite>(surface, std::move(onEnd), lifetime, fontStyle, fontName, fontSize,
                                       text, clock);
}

TMessageSprite::TMessageSprite(TSpriteEngine& engine, TDrawSurface& surface, TEndNotify onEnd, int lifetime,
                               TFontStyles fontStyle, const QString& fontName, int fontSize,
                               const QString& text, const TClock& clock)
    : TSprite(engine), Surface(surface), Text(text), FontName(fontName), FontSize(fontSize),
      FontStyle(fontStyle), Lifetime(lifetime), OnEnd(std::move(onEnd)), Clock_(clock) {
    const QFont font = GameFont(FontName, FontSize, FontStyle);
    const QFontMetrics metrics(font);
    Width = metrics.horizontalAdvance(Text);
    Height = metrics.height();
    // X, Y stay 0: the bounds used in overlap tests are (0, 0, Width, Height).
    if (Width > 0 && Height > 0) {
        // At the surface's ratio: on a high-density screen the letters get its finer pixels.
        const int ratio = Surface.Ratio();
        TextImage = QImage(Width * ratio, Height * ratio, QImage::Format_ARGB32_Premultiplied);
        TextImage.setDevicePixelRatio(ratio);
        TextImage.fill(qRgb(0, 0, 0));
        QPainter p(&TextImage);
        p.setFont(font);
        p.setPen(Qt::white);
        // At (2, 2), as the games always drew it: up to 2 pixels fall outside at the right and bottom.
        p.drawText(QPoint(2, 2 + metrics.ascent()), Text);
    }
    Collisioned = true;
    LastTick = Clock_.MonotonicMs();
}

TMessageSprite::~TMessageSprite() {
    if (OnEnd)
        OnEnd(this);
}

void TMessageSprite::DoMove(int) {
    const int64_t now = Clock_.MonotonicMs();
    if (now != LastTick) {
        Elapsed += uint32_t(now - LastTick);
        LastTick = now;
    }
    if (Lifetime > 0) {
        --Lifetime;
        if (Lifetime == 0)
            Dead = true;
    }
}

int TMessageSprite::Amplitude() const {
    return int(std::trunc(2500.0 / (Elapsed / 2.0 + 1.0))) + 1;
}

double TMessageSprite::Wave(double row) const {
    constexpr double kTwoPi = 6.283185307179586476925286766559;
    const double angle = kTwoPi * (Phase() / 256.0 + row / Height);
    return Amplitude() * std::sin(angle);
}

int TMessageSprite::RowOffset(int row) const {
    // Rounded half to even, as the games' arithmetic did.
    return int(std::nearbyint(Wave(row)));
}

void TMessageSprite::DoDraw(TDrawSurface& surface) {
    if (TextImage.isNull())
        return;
    const QRgb transparent = TextImage.pixel(0, 0);
    const int x = (Surface.Width() - Width) / 2;
    const int y = (Surface.Height() - Height) / 2;
    // One shift per device row of the surface: at ratio 2 the wave runs through twice the rows
    // and moves twice the pixels, the same curve drawn finer.
    const int ratio = surface.Ratio();
    std::vector<int> offsets(size_t(Height) * size_t(ratio));
    for (size_t r = 0; r < offsets.size(); ++r)
        offsets[r] = ratio == 1 ? RowOffset(int(r)) : int(std::nearbyint(ratio * Wave(double(r) / ratio)));
    const QRect text(0, 0, Width, Height);
    surface.DrawAdd(x + 1, y + 1, TextImage, text, kShadowWeight, transparent, offsets.data());
    surface.DrawAdd(x, y, TextImage, text, kTextWeight, transparent, offsets.data());
}

// The games' message: a short text in the middle of the screen that flies in on a strong
// horizontal wave settling into a gentle ripple, drawn as a light additive glow over the scene.
#pragma once

#include "common/Clock.h"
#include "platform/DrawSurface.h"
#include "platform/Sprites.h"

#include <QFont>
#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>

struct TFontStyles {
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
};

class TMessageSprite : public TSprite {
public:
    // Called when the sprite is destroyed, whatever destroys it (data is captured by the function).
    using TEndNotify = std::function<void(TMessageSprite* sprite)>;

    // Adds the message to the engine (which owns it) and renders the text. lifetime: move passes
    // until the message ends itself; 0 or less (callers pass -1): until removed. `clock` gives the
    // ticks of the wave (the program's clock unless a test passes another).
    static TMessageSprite* Create(TDrawSurface& surface, TEndNotify onEnd, int lifetime,
                                  TFontStyles fontStyle, const QString& fontName, int fontSize,
                                  const QString& text, TSpriteEngine& engine, const TClock& clock = Clock());

    TMessageSprite(TSpriteEngine& engine, TDrawSurface& surface, TEndNotify onEnd, int lifetime,
                   TFontStyles fontStyle, const QString& fontName, int fontSize, const QString& text,
                   const TClock& clock);
    ~TMessageSprite() override;

    TDrawSurface& Surface;
    QString Text;
    QString FontName;
    int FontSize;
    TFontStyles FontStyle;
    int Lifetime;
    TEndNotify OnEnd;
    QImage TextImage; // at the surface's device pixel ratio
    uint32_t Elapsed = 0;
    int64_t LastTick = 0;

    void DoMove(int moveMs) override;
    void DoDraw(TDrawSurface& surface) override;

    // The wave at the current Elapsed: amplitude, phase, and the shift of row r.
    int Amplitude() const;
    int Phase() const { return int(Elapsed / 4); }
    int RowOffset(int row) const;
    // The unrounded shift at a (possibly fractional) row of the text.
    double Wave(double row) const;

    static constexpr int kShadowWeight = 60;
    static constexpr int kTextWeight = 75;

private:
    const TClock& Clock_;
};

// The font of the games' texts: a point size at 96 dots per inch, as the games were laid out.
QFont GameFont(const QString& name, int pointSize, TFontStyles style);

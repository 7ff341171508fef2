// The message sprite: lifetime in move passes, the end notification, the wave, and the picture
// its two additive draws leave on the surface.
#include "platform/MsgSprite.h"
#include "support/FakeClock.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

constexpr TFontStyles kBold{true};

TEST(MessageSprite, LifetimeCountsMovePassesNotTime) {
    for (int interval : {1, 40, 1000}) {
        SCOPED_TRACE(interval);
        TFakeClock clock;
        TDrawSurface surface;
        TSpriteEngine engine;
        int ended = 0;
        TMessageSprite* seen = nullptr;
        auto* m = TMessageSprite::Create(
            surface, [&](TMessageSprite* s) { ++ended, seen = s; }, 100, kBold, "Arial", 36, "GAME OVER",
            engine, clock);
        for (int i = 0; i < 99; ++i) {
            clock.Advance(interval);
            engine.Move(interval);
        }
        EXPECT_EQ(engine.Count(), 1);
        EXPECT_EQ(ended, 0);
        engine.Move(interval); // the 100th pass
        EXPECT_EQ(engine.Count(), 0);
        EXPECT_EQ(ended, 1);
        EXPECT_EQ(seen, m);
    }
}

TEST(MessageSprite, NoLifetimeNeverEndsButDestroyingNotifies) {
    TFakeClock clock;
    TDrawSurface surface;
    TSpriteEngine engine;
    int ended = 0;
    auto* m = TMessageSprite::Create(
        surface, [&](TMessageSprite*) { ++ended; }, -1, kBold, "Arial", 24, "PAUSE", engine, clock);
    for (int i = 0; i < 10000; ++i)
        engine.Move(40);
    EXPECT_EQ(engine.Count(), 1);
    EXPECT_EQ(ended, 0);
    engine.Remove(m); // the game removes its message itself
    EXPECT_EQ(ended, 1);
    // Clearing the engine also ends a message.
    TMessageSprite::Create(
        surface, [&](TMessageSprite*) { ++ended; }, 0, kBold, "Arial", 24, "x", engine, clock);
    engine.Clear();
    EXPECT_EQ(ended, 2);
}

TEST(MessageSprite, EmptyTextDrawsNothing) {
    TFakeClock clock;
    TDrawSurface surface;
    TSpriteEngine engine;
    auto* m = TMessageSprite::Create(surface, nullptr, -1, kBold, "Arial", 24, "", engine, clock);
    EXPECT_EQ(m->Width, 0);
    EXPECT_TRUE(m->TextImage.isNull());
    const QImage before = surface.Image().copy();
    engine.Move(40);
    engine.Draw(surface);
    EXPECT_EQ(surface.Image(), before);
}

TEST(MessageSprite, WaveAmplitudeAndRowOffsetsAtKnownTimes) {
    TFakeClock clock;
    TDrawSurface surface;
    TSpriteEngine engine;
    auto* m = TMessageSprite::Create(surface, nullptr, -1, kBold, "Arial", 24, "LEVEL 2", engine, clock);
    EXPECT_EQ(m->Amplitude(), 2501); // at the start
    const struct {
        int64_t Elapsed;
        int Amplitude;
    } amplitudes[] = {{0, 2501}, {1000, 5}, {5000, 1}, {2, 1251}, {100000, 1}};
    for (const auto& a : amplitudes) {
        m->Elapsed = uint32_t(a.Elapsed);
        EXPECT_EQ(m->Amplitude(), a.Amplitude) << a.Elapsed;
    }

    // Elapsed follows the clock on each move.
    m->Elapsed = 0;
    clock.Advance(600);
    engine.Move(40);
    clock.Advance(424);
    engine.Move(40);
    ASSERT_EQ(m->Elapsed, 1024u);
    EXPECT_EQ(m->Phase(), 256);
    // A = trunc(2500 / 513) + 1 = 5; row r: Round(5 sin(2 pi (1 + r / H))).
    const int h = m->Height;
    ASSERT_GT(h, 8);
    for (int r : {0, h / 4, h / 2, 3 * h / 4}) {
        const int expected = int(std::nearbyint(5 * std::sin(2 * M_PI * (1.0 + double(r) / h))));
        EXPECT_EQ(m->RowOffset(r), expected) << r;
    }
    EXPECT_EQ(m->RowOffset(0), 0);
    // A quarter of the text's height down, a whole amplitude to the right (when H divides by 4).
    if (h % 4 == 0) {
        EXPECT_EQ(m->RowOffset(h / 4), 5);
    }
}

TEST(MessageSprite, TextRenderedAt2x2AndDrawnTwiceAdditivelyInTheMiddle) {
    TFakeClock clock;
    TDrawSurface surface;
    TSpriteEngine engine;
    auto* m = TMessageSprite::Create(surface, nullptr, -1, kBold, "Arial", 36, "I", engine, clock);
    ASSERT_GT(m->Width, 0);
    EXPECT_EQ(m->TextImage.size(), QSize(m->Width, m->Height));
    EXPECT_EQ(m->TextImage.pixel(0, 0), qRgb(0, 0, 0)); // black background, transparent when drawn
    // The glyph starts right of the 2-pixel offset: column 0 and 1 stay black.
    for (int y = 0; y < m->Height; ++y)
        for (int x = 0; x < 2; ++x)
            ASSERT_EQ(m->TextImage.pixel(x, y), qRgb(0, 0, 0)) << x << "," << y;
    // Settled wave: after long enough, the amplitude is 1 and the phase chosen makes row offsets
    // small; draw on black and find the two weights.
    m->Elapsed = 1000000 - (1000000 % 1024); // phase a whole number of periods
    surface.Fill(qRgb(0, 0, 0));
    engine.Draw(surface);
    int maxRed = 0;
    QRect touched;
    for (int y = 0; y < surface.Height(); ++y)
        for (int x = 0; x < surface.Width(); ++x) {
            const int r = qRed(surface.Image().pixel(x, y));
            if (r > 0)
                touched |= QRect(x, y, 1, 1);
            maxRed = std::max(maxRed, r);
        }
    // Full white under both draws: 255 * 60 / 255 + 255 * 75 / 255 = 135; never more.
    EXPECT_EQ(maxRed, 135);
    const int x0 = (800 - m->Width) / 2, y0 = (600 - m->Height) / 2;
    EXPECT_TRUE(QRect(x0 - 2, y0, m->Width + 4, m->Height + 1).contains(touched))
        << touched.x() << "," << touched.y();
}

TEST(MessageSprite, BoundsForOverlapTestsStayAtTheTopLeftCorner) {
    TFakeClock clock;
    TDrawSurface surface;
    TSpriteEngine engine;
    auto* m = TMessageSprite::Create(surface, nullptr, -1, kBold, "Arial", 24, "press space", engine, clock);
    EXPECT_EQ(m->BoundsRect(), QRect(0, 0, m->Width, m->Height));
    EXPECT_TRUE(m->Collisioned);
}

} // namespace

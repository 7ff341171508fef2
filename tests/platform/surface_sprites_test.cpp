// The drawing surface's blits and blending, the sprite engine's passes, animated image sprites,
// and the frame timer's lag count driving movement.
#include "platform/DrawSurface.h"
#include "platform/FrameTimer.h"
#include "platform/ImageList.h"
#include "platform/Sprites.h"

#include <gtest/gtest.h>
#include <string>

namespace {

QImage Solid(int w, int h, QRgb c) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(c);
    return img;
}

TEST(DrawSurface, AdditiveBlendingWeighsAndSaturates) {
    TDrawSurface s(4, 1);
    s.Image().setPixel(0, 0, qRgb(10, 20, 30));
    s.Image().setPixel(1, 0, qRgb(200, 250, 0));
    s.Image().setPixel(2, 0, qRgb(255, 255, 255));
    const QImage src = Solid(3, 1, qRgb(255, 128, 0));
    s.DrawAdd(0, 0, src, src.rect(), 75);
    EXPECT_EQ(s.Image().pixel(0, 0), qRgb(10 + 75, 20 + 128 * 75 / 255, 30));
    EXPECT_EQ(s.Image().pixel(1, 0), qRgb(255, 255, 0)); // saturated, never wrapped
    EXPECT_EQ(s.Image().pixel(2, 0), qRgb(255, 255, 255));
    EXPECT_EQ(s.Image().pixel(3, 0), qRgb(0, 0, 0)); // untouched
    // Weight 255 adds the full colour; weight 0 adds nothing.
    TDrawSurface t(1, 1);
    t.DrawAdd(0, 0, src, QRect(0, 0, 1, 1), 255);
    EXPECT_EQ(t.Image().pixel(0, 0), qRgb(255, 128, 0));
    t.DrawAdd(0, 0, src, QRect(0, 0, 1, 1), 0);
    EXPECT_EQ(t.Image().pixel(0, 0), qRgb(255, 128, 0));
}

// A surface of ratio 2 takes positions in program pixels: a picture of ratio 2 lands pixel for
// pixel, one of ratio 1 doubled, a source rectangle clipped in program pixels either way.
TEST(DrawSurface, AtRatioTwoPicturesLandOnTheSameProgramPixels) {
    QImage fine(4, 2, QImage::Format_ARGB32_Premultiplied); // 2 x 1 program pixels
    fine.setDevicePixelRatio(2);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 2; ++y)
            fine.setPixel(x, y, qRgb(x * 60, y * 100, 7));
    fine.setPixel(3, 1, qRgb(0, 0, 0)); // see-through
    const QImage coarse = Solid(2, 1, qRgb(200, 0, 0));
    TDrawSurface s(4, 2, 2);
    ASSERT_EQ(s.Image().size(), QSize(8, 4));
    EXPECT_EQ(QSize(s.Width(), s.Height()), QSize(4, 2));
    s.Fill(qRgb(9, 9, 9));
    s.Draw(1, 0, fine, QRect(0, 0, 2, 1), qRgb(0, 0, 0));
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 2; ++y) {
            SCOPED_TRACE(x * 10 + y);
            EXPECT_EQ(s.Image().pixel(2 + x, y), x == 3 && y == 1 ? qRgb(9, 9, 9) : fine.pixel(x, y));
        }
    // Beyond the source's program width nothing is read: only its second program pixel lands.
    s.Draw(0, 1, coarse, QRect(1, 0, 5, 1));
    for (int x = 0; x < 8; ++x)
        for (int y = 2; y < 4; ++y) {
            SCOPED_TRACE(x * 10 + y);
            EXPECT_EQ(s.Image().pixel(x, y), x < 2 ? qRgb(200, 0, 0) : qRgb(9, 9, 9));
        }
    // A surface made from a picture of ratio 2 has that ratio.
    EXPECT_EQ(TDrawSurface(fine).Ratio(), 2);
    EXPECT_EQ(TDrawSurface(fine).Width(), 2);
}

TEST(DrawSurface, TransparentColourIsSkippedAndRowsShiftAndClip) {
    QImage src = Solid(3, 3, qRgb(0, 0, 0));
    src.setPixel(1, 0, qRgb(255, 0, 0));
    src.setPixel(1, 1, qRgb(0, 255, 0));
    src.setPixel(1, 2, qRgb(0, 0, 255));
    TDrawSurface s(5, 3);
    s.Fill(qRgb(9, 9, 9));
    const int offsets[] = {-1, 2, 100}; // the last row moves off the surface
    s.Draw(1, 0, src, src.rect(), qRgb(0, 0, 0), offsets);
    EXPECT_EQ(s.Image().pixel(1, 0), qRgb(255, 0, 0));
    EXPECT_EQ(s.Image().pixel(4, 1), qRgb(0, 255, 0));
    for (int x = 0; x < 5; ++x) {
        SCOPED_TRACE(x);
        if (x != 1) {
            EXPECT_EQ(s.Image().pixel(x, 0), qRgb(9, 9, 9)); // black source pixels were skipped
        }
        EXPECT_EQ(s.Image().pixel(x, 2), qRgb(9, 9, 9));
    }
    // Far outside on every side: nothing drawn, nothing touched out of bounds.
    for (QPoint p : {QPoint(-100000, 0), QPoint(100000, 0), QPoint(0, -100000), QPoint(0, 100000)})
        s.Draw(p.x(), p.y(), src, src.rect());
    const int huge[] = {-2000000000, 2000000000, 0};
    s.Draw(0, 0, src, src.rect(), {}, huge);
    EXPECT_EQ(s.Image().pixel(0, 2), qRgb(0, 0, 0)); // only the unshifted row landed
    EXPECT_EQ(s.Image().pixel(0, 0), qRgb(9, 9, 9));
}

// A sprite that records its passes.
class TProbe : public TSprite {
public:
    TProbe(TSpriteEngine& e, std::string name, std::string& log)
        : TSprite(e), Name(std::move(name)), Log(log) {}
    ~TProbe() override { Log += "~" + Name; }
    void DoMove(int ms) override {
        Log += "m" + Name + std::to_string(ms);
        if (OnMove)
            OnMove();
    }
    void DoDraw(TDrawSurface&) override { Log += "d" + Name; }
    std::string Name;
    std::string& Log;
    std::function<void()> OnMove;
};

TEST(SpriteEngine, PassesOrderDeadRemovalAndOverlaps) {
    std::string log;
    TSpriteEngine engine;
    auto* a = engine.Make<TProbe>("A", log);
    auto* b = engine.Make<TProbe>("B", log);
    auto* c = engine.Make<TProbe>("C", log);
    a->Z = 3;
    b->Z = -2;
    c->Z = 3;
    c->Visible = false;
    TDrawSurface surface(10, 10);
    engine.Draw(surface);
    EXPECT_EQ(log, "dBdA"); // Z order, creation order among equals, invisible skipped
    log.clear();

    // A sprite that dies during the move pass is moved no more and destroyed after the pass; the
    // others are still moved in that pass.
    b->OnMove = [b] { b->Dead = true; };
    engine.Move(40);
    EXPECT_EQ(log, "mA40mB40mC40~B");
    EXPECT_EQ(engine.Count(), 2);
    log.clear();
    // Removed by another sprite during the pass: skipped, destroyed when the pass ends.
    a->OnMove = [&engine, c] { engine.Remove(c); };
    engine.Move(10);
    EXPECT_EQ(log, "mA10~C");
    EXPECT_EQ(engine.Count(), 1);

    // Overlaps: only between collision-enabled live sprites.
    log.clear();
    a->OnMove = nullptr;
    auto* d = engine.Make<TProbe>("D", log);
    auto* e = engine.Make<TProbe>("E", log);
    for (TProbe* p : {a, d, e}) {
        p->Width = 10;
        p->Height = 10;
    }
    d->X = 5;
    e->X = 30;
    EXPECT_TRUE(a->Overlapping().empty()); // not collision-enabled
    a->Collisioned = d->Collisioned = e->Collisioned = true;
    EXPECT_EQ(a->Overlapping(), std::vector<TSprite*>{d});
    EXPECT_TRUE(e->Overlapping().empty());
    d->Dead = true;
    EXPECT_TRUE(a->Overlapping().empty());
    engine.Clear();
    EXPECT_EQ(engine.Count(), 0);
}

TEST(SpriteEngine, ClearingFromAnEndNotificationDuringThePassIsSafe) {
    std::string log;
    TSpriteEngine engine;
    auto* a = engine.Make<TProbe>("A", log);
    engine.Make<TProbe>("B", log);
    a->OnMove = [&engine] { engine.Clear(); };
    engine.Move(40);
    EXPECT_EQ(log, "mA40~A~B"); // B, already dead, is not moved
    EXPECT_EQ(engine.Count(), 0);
}

TEST(ImageSprite, AnimatesByMoveTimeLoopingOrOnce) {
    TImageList list;
    QImage strip(40, 10, QImage::Format_ARGB32_Premultiplied);
    for (int k = 0; k < 4; ++k)
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                strip.setPixel(k * 10 + x, y, qRgb(50 * (k + 1), 0, 0));
    TPictureItem* item = list.Add("bomb", strip, 10, 10, qRgb(0, 0, 0));
    ASSERT_EQ(item->PatternCount(), 4);

    TSpriteEngine engine;
    auto* looped = engine.Make<TImageSprite>();
    looped->SetImage(item);
    EXPECT_EQ(looped->Width, 10);
    looped->AnimCount = 4;
    looped->AnimSpeed = 15; // patterns per second of move time
    auto* once = engine.Make<TImageSprite>();
    once->SetImage(item);
    once->AnimCount = 4;
    once->AnimSpeed = 15;
    once->AnimLooped = false;
    once->X = 20;

    // 15 patterns a second: one pattern per 66.7 ms of move time, whatever the frame count.
    engine.Move(40);
    EXPECT_EQ(looped->Pattern(), 0);
    engine.Move(40);
    EXPECT_EQ(looped->Pattern(), 1);
    for (int i = 0; i < 4; ++i)
        engine.Move(40); // 240 ms: pattern 3 of 4
    EXPECT_EQ(looped->Pattern(), 3);
    engine.Move(40); // 280 ms: 4.2 patterns, wraps to 0
    EXPECT_EQ(looped->Pattern(), 0);
    EXPECT_EQ(once->Pattern(), 3);
    EXPECT_TRUE(once->AnimEnded());
    EXPECT_FALSE(looped->AnimEnded());

    TDrawSurface s(40, 10);
    engine.Draw(s);
    EXPECT_EQ(s.Image().pixel(5, 5), qRgb(50, 0, 0));   // looped shows pattern 0
    EXPECT_EQ(s.Image().pixel(25, 5), qRgb(200, 0, 0)); // once stays on the last
}

TEST(FrameTimer, LagCountAndFrameRate) {
    TFrameTimer timer;
    timer.SetInterval(40);
    std::vector<int> lags;
    timer.OnTimer = [&](int lag) { lags.push_back(lag); };
    const struct {
        int64_t Now;
        int Lag;
    } ticks[] = {{1000, 1}, {1040, 1}, {1079, 1}, {1200, 3}, {1239, 1}, {1239, 1}, {1600, 9}};
    for (const auto& t : ticks)
        EXPECT_EQ(timer.Tick(t.Now), t.Lag) << t.Now;
    EXPECT_EQ(lags.size(), std::size(ticks));
    EXPECT_EQ(TFrameTimer::MoveTime(40, 1), 40);
    EXPECT_EQ(TFrameTimer::MoveTime(40, 3), 13);

    TFrameTimer steady;
    steady.SetInterval(40);
    for (int i = 0; i <= 25; ++i)
        steady.Tick(5000 + 40 * i);
    EXPECT_EQ(steady.FrameRate(), 25);
}

// A sprite falling at a speed in pixels per second of move time, as the games move theirs.
class TFaller : public TSprite {
public:
    using TSprite::TSprite;
    void DoMove(int ms) override { Y += ms * 100 / 1000.0; }
};

TEST(FrameTimer, LaggingFramesMoveTheSpritesLess) {
    TFrameTimer timer;
    timer.SetInterval(40);
    TSpriteEngine engine;
    auto* f = engine.Make<TFaller>();
    timer.OnTimer = [&](int lag) { engine.Move(TFrameTimer::MoveTime(timer.Interval(), lag)); };
    timer.Tick(1000); // on time: 40 ms of move
    timer.Tick(1040); // on time: 40 ms
    EXPECT_DOUBLE_EQ(f->Y, 8.0);
    timer.Tick(1160); // three intervals late: 40 div 3 = 13 ms
    EXPECT_DOUBLE_EQ(f->Y, 8.0 + 1.3);
}

} // namespace

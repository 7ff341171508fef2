// Skinned controls on a high-density screen: the pictures with twice the pixels, shown at the same
// size and with the same shape in the program's pixels. These need a device pixel ratio of 2: CTest
// runs them as "ui_tests_2x" (QT_SCALE_FACTOR=2); the plain run skips them.
#include "UiTestUtil.h"
#include "resources/ArchiveLoaders.h"
#include "ui/TyButton.h"
#include "ui/TyImage.h"

namespace {

using namespace uitest;

const QRect Body(10, 5, 40, 20); // the opaque part of the plain 60 x 30 face

// The face at twice the pixels, blue (the plain one is red) and its body one pixel wider on every
// side than twice the plain body, as the anti-aliased edge of a real drawing may come out: shaped
// by itself, its edge pixels would count as opaque.
QImage TwiceFace() {
    return ShapedFace(120, 60, QRect(19, 9, 82, 42), Qt::blue);
}

#define REQUIRE_RATIO_2()                                                                                    \
    if (PictureRatio() != 2)                                                                                 \
    GTEST_SKIP() << "needs a device pixel ratio of 2 (run as ui_tests_2x)"

TEST(HiDpi, ATwiceSizedFaceIsLoadedAtRatio2WithTheSameSizeAndShape) {
    REQUIRE_RATIO_2();
    ArchiveFixture fx({{"b_up.bmp", Bmp(ShapedFace(60, 30, Body, Qt::red))},
                       {"b_up@2x.bmp", Bmp(TwiceFace())},
                       {"b_down.bmp", Bmp(ShapedFace(60, 30, Body, Qt::green))}}); // no 2x
    QWidget page;
    TTyButton button(&page);
    button.SetFNameUp("b_up.bmp");
    button.SetFNameDown("b_down.bmp");
    button.SetArchive(&fx.Open());

    const QImage& up = button.Face(TTyButton::Up).Image;
    EXPECT_EQ(up.size(), QSize(120, 60));
    EXPECT_EQ(up.devicePixelRatio(), 2.0);
    EXPECT_EQ(up.pixelColor(60, 30), QColor(Qt::blue));
    EXPECT_EQ(qAlpha(up.pixel(2, 2)), 0) << "the key colour of the 2x face is transparent";
    EXPECT_EQ(button.size(), QSize(60, 30));
    EXPECT_EQ(button.sizeHint(), QSize(60, 30));
    EXPECT_EQ(button.TransparentColor(), QColor(255, 0, 255));

    // The shape in program pixels is the plain face's, pixel for pixel.
    for (int y = -1; y <= 30; ++y)
        for (int x = -1; x <= 60; ++x)
            ASSERT_EQ(button.HitTest(QPoint(x, y)), Body.contains(x, y)) << x << "," << y;

    // A face without a 2x member is the plain one, drawn at the same size.
    const QImage& down = button.Face(TTyButton::Down).Image;
    EXPECT_EQ(down.size(), QSize(60, 30));
    EXPECT_EQ(down.devicePixelRatio(), 1.0);

    // Painted: the 2x pixels land one to one on the device pixels.
    const QImage shown = button.grab().toImage();
    ASSERT_EQ(shown.size(), QSize(120, 60));
    EXPECT_EQ(shown.pixelColor(19, 30), QColor(Qt::blue));
    EXPECT_EQ(shown.pixelColor(100, 50), QColor(Qt::blue));
}

TEST(HiDpi, AnAutoSizedBackgroundKeepsItsSizeInProgramPixels) {
    REQUIRE_RATIO_2();
    ArchiveFixture fx({{"bcg.bmp", Bmp(ShapedFace(120, 90, QRect(0, 0, 120, 90), Qt::red))},
                       {"bcg@2x.bmp", Bmp(ShapedFace(240, 180, QRect(0, 0, 240, 180), Qt::blue))}});
    QWidget page;
    TTyImage image(&page);
    image.SetAutoSize(true);
    image.SetBitmapName("bcg.bmp");
    image.SetArchive(&fx.Open());
    EXPECT_EQ(image.Picture().devicePixelRatio(), 2.0);
    EXPECT_EQ(image.Picture().pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(image.size(), QSize(120, 90));
    EXPECT_TRUE(image.testAttribute(Qt::WA_OpaquePaintEvent));
}

} // namespace

// Skinned controls: faces from archives, transparency from the bottom-left pixel, the hit test,
// bounds forced to the reference face, and the mouse state machines.
#include "UiTestUtil.h"
#include "resources/ArchiveLoaders.h"
#include "ui/PageContext.h"
#include "ui/PageForm.h"
#include "ui/PageParts.h"
#include "ui/SkinFace.h"
#include "ui/TyButton.h"
#include "ui/TyCheckbox.h"
#include "ui/TyImage.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <functional>

namespace {

using namespace uitest;

const QRect Body(10, 5, 40, 20); // opaque part of every 60 x 30 test face
const QPoint Opaque(20, 10), Transparent(2, 2), Outside(200, 200);

QImage Face(QColor c) {
    return ShapedFace(60, 30, Body, c);
}

struct JetFixture {
    QWidget Page;
    TJetButton* Button = new TJetButton(&Page);
    QSignalSpy Clicks{Button, &TTyButton::Click};
    JetFixture() {
        Button->SetBitmapUp(Face(Qt::red));
        Button->SetBitmapDown(Face(Qt::blue));
        Button->SetBitmapOver(Face(Qt::green));
    }
};

TEST(TyButton, TransparentColourComesFromTheBottomLeftPixel) {
    JetFixture f;
    EXPECT_EQ(f.Button->TransparentColor(), QColor(255, 0, 255));
    EXPECT_TRUE(f.Button->HitTest(Opaque));
    EXPECT_FALSE(f.Button->HitTest(Transparent));
    EXPECT_FALSE(f.Button->HitTest(Outside));
    EXPECT_EQ(qAlpha(f.Button->Face(TTyButton::Up).Image.pixel(Transparent)), 0);
}

TEST(TyButton, ClickOnATransparentPixelDoesNothing) {
    JetFixture f;
    Move(f.Button, Transparent);
    Press(f.Button, Transparent);
    EXPECT_FALSE(f.Button->Hover());
    EXPECT_EQ(f.Button->State(), TTyButton::TButtonState::Normal);
    Release(f.Button, Transparent);
    EXPECT_EQ(f.Clicks.count(), 0);
    EXPECT_FALSE(f.Button->Hover());
}

TEST(TyButton, PressMoveOffAndReleaseElsewhereGivesNoClick) {
    JetFixture f;
    Move(f.Button, Opaque);
    Press(f.Button, Opaque);
    EXPECT_EQ(f.Button->State(), TTyButton::TButtonState::Pressed);
    EXPECT_EQ(f.Button->ShownFace(), TTyButton::Down);
    Move(f.Button, Outside);
    Release(f.Button, Outside);
    EXPECT_EQ(f.Button->State(), TTyButton::TButtonState::Normal);
    EXPECT_EQ(f.Clicks.count(), 0);
}

TEST(TyButton, LeftClickAndHoverFaces) {
    JetFixture f;
    QSignalSpy enter(f.Button, &TTyButton::MouseEnter), leave(f.Button, &TTyButton::MouseLeave);
    Move(f.Button, Opaque);
    EXPECT_TRUE(f.Button->Hover());
    EXPECT_EQ(f.Button->ShownFace(), TTyButton::Over);
    EXPECT_EQ(enter.count(), 1);
    Press(f.Button, Opaque);
    Release(f.Button, Opaque);
    EXPECT_EQ(f.Clicks.count(), 1);
    EXPECT_TRUE(f.Button->Hover());
    Leave(f.Button);
    EXPECT_FALSE(f.Button->Hover());
    EXPECT_EQ(leave.count(), 1);
    EXPECT_EQ(f.Button->ShownFace(), TTyButton::Up);
}

TEST(TyButton, RightButtonReleaseClicksWithoutShowingTheDownFace) {
    JetFixture f;
    Press(f.Button, Opaque, Qt::RightButton);
    EXPECT_EQ(f.Button->State(), TTyButton::TButtonState::Normal);
    Release(f.Button, Opaque, Qt::RightButton);
    EXPECT_EQ(f.Clicks.count(), 1);
}

TEST(TyButton, DisabledShowsTheDisabledFaceOrFallsBackToUp) {
    JetFixture f;
    f.Button->setEnabled(false);
    EXPECT_EQ(f.Button->State(), TTyButton::TButtonState::Disabled);
    EXPECT_EQ(f.Button->ShownFace(), TTyButton::Up); // no disabled face given
    f.Button->SetBitmapDisabled(Face(Qt::gray));
    EXPECT_EQ(f.Button->ShownFace(), TTyButton::DisabledFace);
    f.Button->setEnabled(true);
    EXPECT_EQ(f.Button->State(), TTyButton::TButtonState::Normal);
}

TEST(TyButton, HotFaceServesAsShapeWhenTheUpFaceIsEmpty) {
    QWidget page;
    TJetButton button(&page);
    button.SetBitmapOver(ShapedFace(40, 20, QRect(5, 5, 10, 10), Qt::green));
    EXPECT_EQ(button.size(), QSize(40, 20));
    EXPECT_TRUE(button.HitTest(QPoint(8, 8)));
    EXPECT_FALSE(button.HitTest(QPoint(30, 3)));
}

TEST(TyButton, FacesFromTheArchiveMissingHotFaceAndForcedSize) {
    ArchiveFixture fx({{"b_up.bmp", Bmp(Face(Qt::red))}, {"b_down.bmp", Bmp(Face(Qt::blue))}});
    QWidget page;
    TTyButton button(&page);
    button.resize(150, 38);
    button.SetFNameUp("B_UP.bmp"); // member names ignore letter case
    button.SetFNameDown("b_down.bmp");
    button.SetFNameOver("b_over.bmp"); // not in the archive
    button.SetArchive(&fx.Open());
    EXPECT_EQ(button.size(), QSize(60, 30));
    page.show();
    button.resize(200, 100);
    EXPECT_EQ(button.size(), QSize(60, 30));
    Move(&button, Opaque);
    EXPECT_TRUE(button.Hover());
    EXPECT_EQ(button.ShownFace(), TTyButton::Up);
}

TEST(TyButton, FacesLoadWhenTheArchiveOpensLater) {
    ArchiveFixture fx({{"b_up.bmp", Bmp(Face(Qt::red))}});
    QWidget page;
    TTyButton button(&page);
    button.SetArchive(fx.Archive.get()); // registered, archive not open yet
    button.SetFNameUp("b_up.bmp");
    EXPECT_TRUE(button.Face(TTyButton::Up).Empty());
    fx.Archive->Open();
    EXPECT_FALSE(button.Face(TTyButton::Up).Empty());
    EXPECT_EQ(button.size(), QSize(60, 30));
}

TEST(TyButton, AHiddenPageLetsItsFacesGoAndShowsThemAgain) {
    ArchiveFixture fx({{"b_up.bmp", Bmp(Face(Qt::red))}, {"b_down.bmp", Bmp(Face(Qt::blue))}});
    QWidget page;
    TTyButton button(&page);
    button.SetFNameUp("b_up.bmp");
    button.SetFNameDown("b_down.bmp");
    button.SetArchive(&fx.Open());
    page.show();
    const QImage up = button.Face(TTyButton::Up).Image;
    const QImage shown = button.grab().toImage();
    ASSERT_FALSE(up.isNull());
    page.hide();
    EXPECT_TRUE(button.Face(TTyButton::Up).Empty());
    EXPECT_TRUE(button.Face(TTyButton::Down).Empty());
    EXPECT_FALSE(button.HitTest(QPoint(30, 3))) << "the shape stays while hidden";
    page.show();
    EXPECT_EQ(button.Face(TTyButton::Up).Image, up);
    EXPECT_FALSE(button.Face(TTyButton::Down).Empty());
    EXPECT_EQ(button.size(), QSize(60, 30));
    EXPECT_EQ(button.grab().toImage(), shown);
}

TEST(TyButton, AFaceThatDoesNotDecodeLeavesTheFaceAsItWas) {
    ArchiveFixture fx({{"good.bmp", Bmp(Face(Qt::red))}, {"bad.bmp", "not a bitmap"}});
    QWidget page;
    TTyButton button(&page);
    button.SetArchive(&fx.Open());
    button.SetFNameUp("good.bmp");
    button.SetFNameUp("bad.bmp");
    EXPECT_FALSE(button.Face(TTyButton::Up).Empty());
}

TEST(TyCheckbox, ReCheckingTheCheckedTabKeepsItChecked) {
    ArchiveFixture fx({{"t_out.bmp", Bmp(Face(Qt::gray))},
                       {"t_check.bmp", Bmp(Face(Qt::white))},
                       {"t_over.bmp", Bmp(Face(Qt::cyan))},
                       {"t_overcheck.bmp", Bmp(Face(Qt::yellow))}});
    QWidget page;
    TTyCheckbox tab(&page);
    tab.SetTabFaceNames("t");
    tab.SetArchive(&fx.Open());
    tab.SetChecked(true);
    // The strip's click handler: uncheck every tab, check the clicked one.
    QObject::connect(&tab, &TTyCheckbox::Click, [&tab] {
        tab.SetChecked(false);
        tab.SetChecked(true);
    });
    Press(&tab, Opaque);
    Release(&tab, Opaque);
    EXPECT_TRUE(tab.Checked());
    EXPECT_EQ(tab.ShownState(), TTyCheckbox::TCheckState::Checked);
    EXPECT_EQ(tab.ShownFace(), TTyCheckbox::OverChecked);
}

TEST(TyCheckbox, ShownStateFlipsOnClickAndFollowsTheSetter) {
    ArchiveFixture fx({{"t_out.bmp", Bmp(Face(Qt::gray))}, {"t_check.bmp", Bmp(Face(Qt::white))}});
    QWidget page;
    TTyCheckbox box(&page);
    box.SetTabFaceNames("t");
    box.SetArchive(&fx.Open());
    QSignalSpy clicks(&box, &TTyCheckbox::Click);
    Release(&box, Transparent);
    EXPECT_EQ(clicks.count(), 0);
    Move(&box, Opaque);
    EXPECT_EQ(box.ShownFace(), TTyCheckbox::UncheckedFace); // no hot face: the unchecked face
    Release(&box, Opaque, Qt::RightButton);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(box.ShownState(), TTyCheckbox::TCheckState::Checked);
    EXPECT_FALSE(box.Checked());                          // the field changes only through its setter
    EXPECT_EQ(box.ShownFace(), TTyCheckbox::CheckedFace); // no hot-checked face
    box.SetChecked(false);
    EXPECT_EQ(box.ShownState(), TTyCheckbox::TCheckState::Unchecked);
    box.setEnabled(false);
    EXPECT_EQ(box.ShownState(), TTyCheckbox::TCheckState::Disabled);
    EXPECT_EQ(box.ShownFace(), TTyCheckbox::DisabledFace);
    EXPECT_EQ(box.FNameDisabled(), "t_out.bmp"); // the tab's disabled look reuses "_out"
}

TEST(TyImage, AutoSizeCenterAndReloadOnOpen) {
    ArchiveFixture fx({{"bcg.bmp", Bmp(ShapedFace(120, 90, QRect(0, 0, 120, 90), Qt::blue))}});
    QWidget page;
    TTyImage image(&page);
    EXPECT_EQ(image.size(), QSize(80, 80));
    image.SetBitmapName("bcg.bmp");
    image.SetArchive(fx.Archive.get());
    EXPECT_TRUE(image.Picture().isNull());
    image.SetAutoSize(true);
    fx.Archive->Open();
    EXPECT_EQ(image.Picture().size(), QSize(120, 90));
    EXPECT_EQ(image.size(), QSize(120, 90));
    EXPECT_TRUE(image.testAttribute(Qt::WA_OpaquePaintEvent));
}

// The background of a page or window: the interface archive's picture at the top left. A page
// without a fill colour never erases itself under it; one with a fill shows the colour where the
// picture does not reach. Without a size the picture decides it, the host's standing in for a
// missing picture.
TEST(PageBackground, PictureFillAndSize) {
    ArchiveFixture fx({{"bcg.bmp", Bmp(ShapedFace(120, 90, QRect(0, 0, 120, 90), Qt::blue))}});
    TPageContext context;
    context.Archive = &fx.Open();
    struct TPage : TPageForm {
        explicit TPage(const TPageContext& context) : TPageForm(context) {}
        using TPageForm::SetPageBackground;
    };
    {
        TPage page(context);
        page.resize(200, 150);
        TTyImage* background = page.SetPageBackground("bcg.bmp");
        EXPECT_EQ(background->objectName(), "TyImage1");
        EXPECT_EQ(background->geometry(), QRect(0, 0, 200, 150));
        EXPECT_FALSE(page.autoFillBackground());
        EXPECT_TRUE(page.testAttribute(Qt::WA_OpaquePaintEvent));
    }
    {
        TPage page(context);
        page.resize(200, 150);
        page.SetPageBackground("bcg.bmp", QColor(Qt::green));
        EXPECT_TRUE(page.autoFillBackground());
        const QImage shot = page.grab().toImage();
        EXPECT_EQ(shot.pixelColor(10, 10), QColor(Qt::blue));
        EXPECT_EQ(shot.pixelColor(150, 120), QColor(Qt::green));
    }
    QWidget host;
    host.resize(300, 200);
    EXPECT_EQ(MakeBackground(&host, context.Archive, "bcg.bmp")->geometry(), QRect(0, 0, 120, 90));
    EXPECT_EQ(MakeBackground(&host, context.Archive, "missing.bmp")->geometry(), QRect(0, 0, 300, 200));
    EXPECT_EQ(MakeBackground(&host, context.Archive, "bcg.bmp", QSize(60, 40))->geometry(),
              QRect(0, 0, 60, 40));
}

TEST(TyImage, AHiddenPageLetsItsArchivePictureGoAndShowsItAgain) {
    ArchiveFixture fx({{"bcg.bmp", Bmp(ShapedFace(120, 90, QRect(0, 0, 120, 90), Qt::blue))}});
    fx.Archive->Open();
    QWidget page;
    page.resize(200, 100);
    TTyImage image(&page);
    image.SetArchive(fx.Archive.get());
    image.SetBitmapName("bcg.bmp");
    image.resize(120, 90);
    TTyImage own(&page); // a picture the owner set cannot be read again: it stays
    own.SetPicture(ShapedFace(10, 10, QRect(0, 0, 10, 10), Qt::red));
    page.show();
    const QImage shown = image.Picture();
    ASSERT_FALSE(shown.isNull());
    page.hide();
    EXPECT_TRUE(image.Picture().isNull());
    EXPECT_FALSE(own.Picture().isNull());
    page.show();
    EXPECT_EQ(image.Picture(), shown);
    EXPECT_EQ(shown.format(), QImage::Format_RGB888); // an opaque bitmap: 3 bytes a pixel
    EXPECT_EQ(image.grab().toImage().convertToFormat(QImage::Format_RGB32),
              shown.convertToFormat(QImage::Format_RGB32));
    EXPECT_TRUE(image.testAttribute(Qt::WA_OpaquePaintEvent));
}

// A page's picture under opaque controls (as the lesson's typing table and keyboard lie over its
// background). Once the page has been painted only what they leave visible is held; the page looks
// as it does with the whole picture (a reference page whose owner set the same picture), and what a
// moved or hidden control uncovers, or a grab of the picture alone, is read again from the archive.
// Under ui_tests_2x the picture is the archive's twice-sized member.
TEST(TyImage, KeepsOnlyWhatOpaqueControlsLeaveVisibleAndReadsTheRestAgainAlsoHiDpi) {
    const auto pattern = [](int ratio) {
        QImage picture(320 * ratio, 200 * ratio, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x * y) % 256));
        return picture;
    };
    ArchiveFixture fx({{"bcg.bmp", Bmp(pattern(1))}, {"bcg@2x.bmp", Bmp(pattern(2))}});
    fx.Archive->Open();
    struct TCover : QWidget {
        using QWidget::QWidget;
        void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::red); }
    };
    struct TPage {
        QWidget Page;
        TTyImage* Background = new TTyImage(&Page);
        TCover* Cover = new TCover(&Page);
        TTyImageLabel* Figure = new TTyImageLabel(Background, &Page);
        explicit TPage(const std::function<void(TTyImage&)>& setPicture) {
            Page.resize(320, 200);
            Background->resize(320, 200);
            setPicture(*Background);
            Cover->setAttribute(Qt::WA_OpaquePaintEvent);
            Cover->setGeometry(20, 10, 250, 150);
            Figure->setGeometry(20, 170, 80, 16);
            Figure->setText(QStringLiteral("12.34"));
            Page.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&Page));
            Settle();
        }
        static void Settle() {
            for (int i = 0; i < 3; ++i)
                QApplication::processEvents();
        }
        QImage Shot() { return Page.grab().toImage().convertToFormat(QImage::Format_RGB32); }
    };
    TPage archived([&](TTyImage& image) {
        image.SetArchive(fx.Archive.get());
        image.SetBitmapName("bcg.bmp");
    });
    QImage decoded;
    ASSERT_TRUE(LoadBitmapMember(fx.Archive.get(), "bcg.bmp", decoded, PictureRatio()));
    TPage own([&](TTyImage& image) { image.SetPicture(decoded); });
    const QRegion whole(0, 0, 320, 200);

    EXPECT_TRUE(archived.Background->Picture().isNull());
    EXPECT_EQ(archived.Background->KeptRegion(), whole - QRect(20, 10, 250, 150));
    EXPECT_EQ(archived.Background->PictureSize(), QSize(320, 200));
    EXPECT_TRUE(archived.Background->testAttribute(Qt::WA_OpaquePaintEvent));
    EXPECT_EQ(own.Background->KeptRegion(), whole); // the owner's picture cannot be read again
    EXPECT_EQ(archived.Shot(), own.Shot());
    archived.Figure->setText(QStringLiteral("567.8")); // the label's piece comes from what is kept
    own.Figure->setText(QStringLiteral("567.8"));
    TPage::Settle();
    EXPECT_EQ(archived.Shot(), own.Shot());

    EXPECT_EQ(archived.Background->grab().toImage(), own.Background->grab().toImage());
    EXPECT_EQ(archived.Background->KeptRegion(), whole);
    TPage::Settle();
    EXPECT_EQ(archived.Background->KeptRegion(), whole - QRect(20, 10, 250, 150));

    for (TPage* page : {&archived, &own})
        page->Cover->move(60, 40);
    TPage::Settle();
    EXPECT_EQ(archived.Shot(), own.Shot());
    EXPECT_EQ(archived.Background->KeptRegion(), whole - QRect(60, 40, 250, 150));

    for (TPage* page : {&archived, &own})
        page->Cover->hide();
    TPage::Settle();
    EXPECT_EQ(archived.Shot(), own.Shot());
    EXPECT_EQ(archived.Background->KeptRegion(), whole); // nothing covered: nothing to let go
    EXPECT_FALSE(archived.Background->Picture().isNull());
}

// A figure over a page's picture. Two pages, alike but for the label: one a TTyImageLabel, the
// other a plain (transparent) QLabel. The label lies half over the picture and half over the page's
// fill. After a new text, the screen shows the same pixels on both, and only the plain label made
// the picture paint again. Run on a screen of ratio 1 and (as ui_tests_2x) of ratio 2, each with
// a picture of ratio 1 and of ratio 2.
TEST(TyImageLabel, ANewTextRepaintsNoPictureAndLooksTransparentAlsoHiDpi) {
    struct TPaintCounter : QObject {
        int Paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            Paints += e->type() == QEvent::Paint;
            return false;
        }
    };
    struct TPage {
        QWidget Page;
        TTyImage* Background = new TTyImage(&Page);
        QLabel* Figure;
        TPaintCounter Counter;
        TPage(bool own, const QImage& picture) {
            Page.resize(200, 80);
            QPalette pal = Page.palette();
            pal.setColor(QPalette::Window, QColor(20, 200, 40));
            Page.setPalette(pal);
            Page.setAutoFillBackground(true);
            Background->SetPicture(picture);
            Background->resize(200, 80);
            Figure = own ? new TTyImageLabel(Background, &Page) : new QLabel(&Page);
            Figure->setGeometry(135, 30, 50, 16);
            Figure->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            Figure->setText(QStringLiteral("0.00"));
            Background->installEventFilter(&Counter);
            Page.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&Page));
            QApplication::processEvents();
        }
        QImage Shot() { return Page.grab().toImage().convertToFormat(QImage::Format_RGB32); }
    };
    for (const int ratio : {1, 2}) {
        SCOPED_TRACE(ratio);
        // 150 x 80 program pixels of a pattern in which no two neighbours are alike.
        QImage picture(150 * ratio, 80 * ratio, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x * y) % 256));
        picture.setDevicePixelRatio(ratio);
        TPage own(true, picture), plain(false, picture);
        EXPECT_TRUE(own.Figure->testAttribute(Qt::WA_OpaquePaintEvent));
        const QImage before = own.Shot();
        EXPECT_EQ(before, plain.Shot());
        own.Counter.Paints = plain.Counter.Paints = 0;
        for (TPage* page : {&own, &plain})
            page->Figure->setText(QStringLiteral("123.45"));
        QApplication::processEvents();
        EXPECT_EQ(own.Counter.Paints, 0);
        EXPECT_GT(plain.Counter.Paints, 0); // the case the label is for
        const QImage after = own.Shot();
        EXPECT_EQ(after, plain.Shot());
        EXPECT_NE(after, before); // the new text is shown
        // A new picture is taken up by the next paint of the label.
        QImage other = picture;
        other.fill(Qt::blue);
        for (TPage* page : {&own, &plain})
            page->Background->SetPicture(other);
        QApplication::processEvents();
        EXPECT_EQ(own.Shot(), plain.Shot());
        EXPECT_NE(own.Shot(), after);
    }
}

} // namespace

// The practised letters of a student who has typed every key: shown whole in their box under the
// page's style sheet, in a smaller font, and back at the page's size for a short set.
TEST(PageParts, FittedTextShowsALongLetterSetWholeAndAShortOneAtThePageSize) {
    QWidget page;
    page.setStyleSheet(QStringLiteral("QLabel { font-size: 13px; font-weight: bold; }"));
    auto* label = new QLabel(&page);
    label->setGeometry(38, 76, 266, 52);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    page.show();
    QString all;
    for (const QChar c :
         QString::fromUtf8("aąbcćdeęfghijklłmnńoóprsśtuwyzźżAĄBCĆDEĘFGHIJKLŁMNŃOÓPRSŚTUWYZŹŻ0123456789,.;-"))
        all += c + QLatin1Char(' ');
    const auto fits = [label] {
        const QRect need = QFontMetrics(label->font())
                               .boundingRect(QRect(0, 0, label->width(), 1 << 20),
                                             int(Qt::TextWordWrap | label->alignment()), label->text());
        return need.height() <= label->height() && need.width() <= label->width();
    };
    FitWrappedText(label, all);
    EXPECT_EQ(label->text(), all);
    EXPECT_TRUE(fits()) << label->font().pixelSize();
    EXPECT_LT(label->font().pixelSize(), 13);
    EXPECT_EQ(label->toolTip(), all);

    FitWrappedText(label, QStringLiteral("a s d f j k l ; "));
    EXPECT_EQ(label->font().pixelSize(), 13);
    EXPECT_TRUE(label->font().bold());
    EXPECT_TRUE(label->toolTip().isEmpty());
}

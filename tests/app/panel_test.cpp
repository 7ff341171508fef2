/*
 * Runs a TPanelForm through page changes, display modes and a change of language, checking after
 * the steps which form its 800 by 600 inner panel holds. The fixture's QPointers tie the tests
 * together: ShowPage fills an empty one with a new page and returns the existing page when it is
 * set. A destroyed page empties its pointer, so the next ShowPage builds afresh. No event loop
 * runs between the steps, so a page that closed itself lives on until the test delivers the
 * deferred deletes by hand.
 */
#include "app/MainForm.h"
#include "app/panel.h"
#include "ui/PageForm.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class ChooserPage : public TPageForm {
public:
    ChooserPage(const TPageContext& context, QWidget* parent)
        : TPageForm(context, parent), Filter(new QLineEdit(this)) {}
    QLineEdit* Filter;
};

class LessonPage : public TPageForm {
public:
    LessonPage(const TPageContext& context, QWidget* parent)
        : TPageForm(context, parent), Finish(new QPushButton(this)) {
        // The page closes itself from inside its own button's click handling.
        QObject::connect(Finish, &QPushButton::clicked, this, [this] {
            ClosePage();
            // Runs while the closed page still exists, since ClosePage only schedules the
            // destruction. It goes through the global PanelForm, so the fixture must have set that
            // before the click.
            PanelForm->ShowReturnPage();
        });
    }
    QPushButton* Finish;
};

struct PanelTest : ::testing::Test {
    TPanelForm frame;
    QPointer<ChooserPage> chooser;
    QPointer<LessonPage> lesson;
    void SetUp() override { PanelForm = &frame; }
    // The global is cleared before the frame member is destroyed, so it does not outlive the
    // object it points to.
    void TearDown() override { PanelForm = nullptr; }
};

} // namespace

TEST_F(PanelTest, ReturningShowsTheSamePageInTheStateItWasLeft) {
    ChooserPage* first = frame.ShowPage(chooser);
    first->Filter->setText(QStringLiteral("poems"));
    EXPECT_EQ(frame.ClearPanel()->ClientForm(), first);
    EXPECT_EQ(first->geometry(), QRect(0, 0, 800, 600));

    frame.SetReturnPage(first);
    LessonPage* l = frame.ShowPage(lesson);
    EXPECT_TRUE(first->isHidden());
    EXPECT_EQ(frame.ClearPanel()->ClientForm(), l);

    frame.ShowReturnPage();
    EXPECT_EQ(frame.ClearPanel()->ClientForm(), first);
    EXPECT_FALSE(first->isHidden());
    EXPECT_TRUE(l->isHidden());
    // The pointer is still set, so this returns the hidden page instead of building one, and the
    // typed text survives.
    EXPECT_EQ(frame.ShowPage(chooser), first); // still the same instance
    EXPECT_EQ(first->Filter->text(), QStringLiteral("poems"));
}

TEST_F(PanelTest, APageThatClosedItselfIsDestroyedAfterItsEventAndCreatedAnew) {
    frame.SetReturnPage(frame.ShowPage(chooser));
    LessonPage* first = frame.ShowPage(lesson);
    frame.show();
    QTest::mouseClick(first->Finish, Qt::LeftButton); // closes from inside its own event
    EXPECT_FALSE(lesson.isNull()) << "deleted inside its own event";
    EXPECT_EQ(frame.ClearPanel()->ClientForm(), chooser.data());
    // Carries out the pending deletion; without it the pointer would stay set and the next
    // ShowPage would hand back the closed page.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(lesson.isNull());

    LessonPage* second = frame.ShowPage(lesson);
    // Comparing with first would prove nothing, as the new page may be given the freed address.
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(frame.ClearPanel()->ClientForm(), second);
    EXPECT_FALSE(second->isHidden());
}

// Without a return page to go back to, the main menu is shown.
TEST_F(PanelTest, ADestroyedReturnPageIsNeverShownTheMenuIs) {
    LessonPage* l = frame.ShowPage(lesson);
    frame.SetReturnPage(frame.ShowPage(chooser));
    chooser->ClosePage();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Puts the lesson back in the panel, so that the later check of it being hidden shows that it
    // was replaced.
    frame.ClearPanel()->SetClientForm(l);
    frame.ShowReturnPage();
    EXPECT_EQ(frame.ReturnPage(), nullptr);
    TMainForm* menu = frame.ShowMainMenu();
    EXPECT_EQ(frame.ClearPanel()->ClientForm(), menu);
    EXPECT_TRUE(l->isHidden());
}

TEST_F(PanelTest, DisplayModes) {
    frame.SetScreenWidth(800);
    frame.SetWindowMode();
    EXPECT_TRUE(frame.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(frame.pos(), QPoint(0, 0));
    EXPECT_EQ(frame.size(), QSize(800, 600));
    EXPECT_FALSE(frame.FullScreen());

    frame.LeaveFullScreen(); // already in the window mode: nothing changes
    EXPECT_FALSE(frame.FullScreen());

    frame.EnterFullScreen();
    EXPECT_TRUE(frame.FullScreen());
    EXPECT_TRUE(frame.isFullScreen());
    ASSERT_TRUE(frame.screen());
    EXPECT_EQ(frame.geometry(), frame.screen()->geometry());
    const QPoint panel = frame.ClearPanel()->pos();
    // The panel keeps its size and is centred: on a 1920 by 1080 screen it sits at (560, 240).
    EXPECT_EQ(panel, QPoint((frame.width() - 800) / 2, (frame.height() - 600) / 2));
    EXPECT_EQ(frame.ClearPanel()->size(), QSize(800, 600));

    // Set during full screen, the new width decides the window that follows: at 800 it was
    // frameless, at 1280 it has a frame.
    frame.SetScreenWidth(1280);
    frame.LeaveFullScreen();
    EXPECT_FALSE(frame.FullScreen());
    EXPECT_FALSE(frame.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(frame.size(), QSize(800, 600));
    EXPECT_EQ(frame.ClearPanel()->pos(), QPoint(0, 0));
}

TEST_F(PanelTest, PagesDoNotInheritTheFramesWhiteText) {
    ChooserPage* page = frame.ShowPage(chooser);
    EXPECT_EQ(frame.palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(page->palette().color(QPalette::WindowText),
              QApplication::palette().color(QPalette::WindowText));
    // Qt hands a parent's palette down to its children, so the field inside the page is checked as
    // well as the page itself.
    EXPECT_EQ(page->Filter->palette().color(QPalette::WindowText),
              QApplication::palette().color(QPalette::WindowText));
}

// After a change of language every page but the one shown is built again on its next use, so
// that it reads its captions and pictures in the new language.
TEST_F(PanelTest, ANewLanguageDropsEveryPageButTheOneShown) {
    ChooserPage* old = frame.ShowPage(chooser);
    old->Filter->setText(QStringLiteral("poems"));
    frame.SetReturnPage(old);
    LessonPage* shown = frame.ShowPage(lesson);

    frame.LanguageChanged();
    // Empty without delivering deferred deletes: unlike a page closing itself, the hidden page is
    // destroyed at once, and the return page goes with it.
    EXPECT_TRUE(chooser.isNull());
    EXPECT_EQ(lesson.data(), shown);
    EXPECT_EQ(frame.ClearPanel()->ClientForm(), shown);
    EXPECT_EQ(frame.ReturnPage(), nullptr);

    ChooserPage* fresh = frame.ShowPage(chooser);
    ASSERT_NE(fresh, nullptr);
    // The missing "poems" is what tells a rebuilt page from the old one.
    EXPECT_TRUE(fresh->Filter->text().isEmpty());
    EXPECT_EQ(frame.ClearPanel()->ClientForm(), fresh);
}

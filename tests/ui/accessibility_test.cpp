// Skinned controls for keyboard and screen-reader users: accessible roles, names and states,
// Tab round a page, Space and Enter, and the focus mark.
#include "UiTestUtil.h"
#include "common/translations.h"
#include "ui/PageContext.h"
#include "ui/PageForm.h"
#include "ui/TyButton.h"
#include "ui/TyCheckbox.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace {

using namespace uitest;

const QRect Body(10, 5, 40, 20); // opaque part of every 60 x 30 test face

QImage Face(QColor c) {
    return ShapedFace(60, 30, Body, c);
}

// A message table with the keys the cases ask for, installed while the test runs.
struct MessageTable {
    TTranslations Table;
    MessageTable() {
        Table.LoadFromLines({"AccBtnOK=OK", "AccBtpGen=Generator", "AccPauseButton=Pauza"});
        Translations = &Table;
    }
    ~MessageTable() { Translations = nullptr; }
};

QAccessibleInterface* Accessible(QWidget* w) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    EXPECT_NE(iface, nullptr);
    return iface;
}

TEST(SkinnedAccessibility, RolesAndNames) {
    MessageTable messages;
    QWidget page;
    auto* faceNamed = new TTyButton(&page);
    faceNamed->SetFaceNames("BtnOK");
    auto* captioned = new TTyButton(&page);
    captioned->SetFNameUp("BtnOK_up.bmp");
    captioned->SetCaption("&Dalej");
    auto* given = new TTyButton(&page);
    given->SetFNameUp("BtnOK_up.bmp");
    given->setAccessibleName("Zatwierdź");
    auto* jet = new TJetButton(&page); // faces without member names: named by object name
    jet->setObjectName("PauseButton");
    jet->SetBitmapUp(Face(Qt::red));
    auto* unknown = new TTyButton(&page);
    unknown->SetFNameUp("Nothing_up.bmp");
    auto* tab = new TTyCheckbox(&page);
    tab->SetTabFaceNames("BtpGen");

    const struct {
        QWidget* Control;
        QAccessible::Role Role;
        const char* Name;
    } cases[] = {
        {faceNamed, QAccessible::PushButton, "OK"},    {captioned, QAccessible::PushButton, "Dalej"},
        {given, QAccessible::PushButton, "Zatwierdź"}, {jet, QAccessible::PushButton, "Pauza"},
        {unknown, QAccessible::PushButton, ""}, // never the key "AccNothing"
        {tab, QAccessible::CheckBox, "Generator"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QAccessibleInterface* iface = Accessible(c.Control);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), c.Role);
        EXPECT_EQ(iface->text(QAccessible::Name), QString::fromUtf8(c.Name));
        EXPECT_TRUE(iface->state().focusable);
    }
}

TEST(SkinnedAccessibility, CheckBoxStateAndActions) {
    QWidget page;
    auto* box = new TTyCheckbox(&page);
    box->SetTabFaceNames("BtpGen");
    QSignalSpy boxClicks(box, &TTyCheckbox::Click);
    auto* button = new TTyButton(&page);
    QSignalSpy buttonClicks(button, &TTyButton::Click);

    QAccessibleInterface* iface = Accessible(box);
    ASSERT_NE(iface, nullptr);
    EXPECT_TRUE(iface->state().checkable);
    EXPECT_FALSE(iface->state().checked);
    box->SetChecked(true);
    EXPECT_TRUE(iface->state().checked);

    QAccessibleActionInterface* actions = iface->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    actions->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(boxClicks.count(), 1);
    EXPECT_EQ(box->ShownState(), TTyCheckbox::TCheckState::Unchecked); // flipped, as a click does

    QAccessibleActionInterface* press = Accessible(button)->actionInterface();
    ASSERT_NE(press, nullptr);
    press->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(buttonClicks.count(), 1);
    button->setEnabled(false);
    EXPECT_TRUE(Accessible(button)->state().disabled);
    press->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(buttonClicks.count(), 1); // a disabled button is not pressed
}

// A page of no frame: nothing to switch to, no pictures.
const TPageContext& NoContext() {
    static const TPageContext none;
    return none;
}

// A page with its own Enter key (its default action) and four controls in creation order.
class KeyPage : public TPageForm {
public:
    KeyPage() : TPageForm(NoContext()) {
        resize(400, 200);
        First = Add(new TTyButton(this), 0);
        Box = Add(new TTyCheckbox(this), 1);
        Hidden = Add(new TTyButton(this), 2);
        Hidden->hide();
        Edit = new QLineEdit(this);
        Edit->setGeometry(200, 0, 100, 24);
        Last = Add(new TTyButton(this), 3);
        connect(Box, &TTyCheckbox::Click, this, [this] { Box->SetChecked(!Box->Checked()); });
        setFocusPolicy(Qt::StrongFocus);
    }
    template <class T> T* Add(T* control, int row) {
        control->move(0, row * 40);
        control->resize(60, 30);
        return control;
    }
    int Enters = 0;
    TTyButton* First;
    TTyCheckbox* Box;
    TTyButton* Hidden;
    QLineEdit* Edit;
    TTyButton* Last;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return) {
            ++Enters;
            return;
        }
        TPageForm::keyPressEvent(event);
    }
};

struct ShownPage {
    KeyPage Page;
    ShownPage() {
        Page.show();
        Page.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Page));
        Page.setFocus();
    }
    QWidget* Focus() const { return QApplication::focusWidget(); }
};

TEST(SkinnedKeyboard, TabGoesRoundThePageControlsOnly) {
    ShownPage s;
    KeyPage& p = s.Page;
    ASSERT_EQ(s.Focus(), &p);
    const std::vector<QWidget*> order = {p.First, p.Box, p.Edit, p.Last, p.First};
    for (QWidget* expected : order) {
        QTest::keyClick(s.Focus(), Qt::Key_Tab);
        EXPECT_EQ(s.Focus(), expected) << s.Focus()->metaObject()->className();
    }
    QTest::keyClick(s.Focus(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(s.Focus(), p.Last); // back round, past the page itself
    p.Edit->setEnabled(false);
    QTest::keyClick(s.Focus(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(s.Focus(), p.Box);
}

TEST(SkinnedKeyboard, SpaceAndEnterPressTheFocusedControl) {
    ShownPage s;
    KeyPage& p = s.Page;
    QSignalSpy firstClicks(p.First, &TTyButton::Click), lastClicks(p.Last, &TTyButton::Click);

    p.First->setFocus(Qt::TabFocusReason);
    QTest::keyPress(p.First, Qt::Key_Space);
    EXPECT_EQ(p.First->State(), TTyButton::TButtonState::Pressed); // the down face while held
    EXPECT_EQ(firstClicks.count(), 0);
    QTest::keyRelease(p.First, Qt::Key_Space);
    EXPECT_EQ(p.First->State(), TTyButton::TButtonState::Normal);
    EXPECT_EQ(firstClicks.count(), 1);

    // Enter clicks once even when held (repeats), and does not reach the page's default action.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r", true);
    QApplication::sendEvent(p.First, &press);
    QApplication::sendEvent(p.First, &repeat);
    QApplication::sendEvent(p.First, &repeat);
    EXPECT_EQ(firstClicks.count(), 2);
    EXPECT_EQ(p.Enters, 0);

    // Space held while the focus moves on: the button comes up without a click.
    p.Last->setFocus(Qt::TabFocusReason);
    QTest::keyPress(p.Last, Qt::Key_Space);
    p.First->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(p.Last->State(), TTyButton::TButtonState::Normal);
    QTest::keyRelease(p.First, Qt::Key_Space);
    EXPECT_EQ(lastClicks.count(), 0);
    EXPECT_EQ(firstClicks.count(), 2);

    // Space toggles a check box; Enter on it is the page's.
    p.Box->setFocus(Qt::TabFocusReason);
    QTest::keyClick(p.Box, Qt::Key_Space);
    EXPECT_TRUE(p.Box->Checked());
    QTest::keyClick(p.Box, Qt::Key_Space);
    EXPECT_FALSE(p.Box->Checked());
    QTest::keyClick(p.Box, Qt::Key_Return);
    EXPECT_EQ(p.Enters, 1);
    EXPECT_FALSE(p.Box->Checked());
}

TEST(SkinnedKeyboard, FocusMarkFollowsTheShape) {
    ShownPage s;
    auto* button = new TJetButton(&s.Page);
    button->SetBitmapUp(Face(QColor(20, 60, 160)));
    button->move(100, 100);
    button->show();
    const QImage plain = button->grab().toImage();
    button->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(button->hasFocus());
    const QImage marked = button->grab().toImage();

    // Two pixels wide, one pixel inside the edge of the opaque body; the face's edge itself, its
    // middle and the transparent margin stay as they were.
    const QPoint onMark(Body.left() + 30, Body.top() + 2), edge(Body.left() + 30, Body.top());
    const QPoint middle = Body.center(), margin(2, 2);
    EXPECT_NE(marked.pixel(onMark), plain.pixel(onMark));
    EXPECT_GT(qRed(marked.pixel(onMark)), 200); // amber on the blue face
    for (const QPoint& same : {edge, middle, margin})
        EXPECT_EQ(marked.pixel(same), plain.pixel(same)) << same.x() << "," << same.y();
    button->clearFocus();
    EXPECT_EQ(button->grab().toImage(), plain);
}

// On a screen of ratio 2 (ui_tests_2x) a face drawn at twice the pixels gets its mark along its own
// outline: this face's body begins on an odd device row, which a mark made in program pixels (two
// device rows a pixel) could not follow.
TEST(SkinnedKeyboard, FocusMarkFollowsTheDevicePixelsOfATwiceSizedFaceHiDpi) {
    ShownPage s;
    if (s.Page.devicePixelRatio() < 2)
        GTEST_SKIP() << "needs a screen of ratio 2";
    const QRect body(20, 11, 80, 38); // device pixels of a 120 x 60 face
    QImage face = ShapedFace(120, 60, body, QColor(20, 60, 160));
    face.setDevicePixelRatio(2);
    auto* button = new TJetButton(&s.Page);
    button->SetBitmapUp(face);
    button->move(100, 100);
    button->show();
    ASSERT_EQ(button->size(), QSize(60, 30));
    const QImage plain = button->grab().toImage();
    button->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(button->hasFocus());
    const QImage marked = button->grab().toImage();
    ASSERT_EQ(marked.size(), QSize(120, 60));

    // Down the middle column: the face's edge and the next device row as they were, then four
    // device rows of amber (two program pixels), then the face again.
    const int x = body.center().x();
    for (int y = body.top(); y < body.top() + 2; ++y)
        EXPECT_EQ(marked.pixel(x, y), plain.pixel(x, y)) << y;
    for (int y = body.top() + 2; y < body.top() + 6; ++y)
        EXPECT_GT(qRed(marked.pixel(x, y)), 200) << y;
    EXPECT_EQ(marked.pixel(x, body.top() + 6), plain.pixel(x, body.top() + 6));
}

} // namespace

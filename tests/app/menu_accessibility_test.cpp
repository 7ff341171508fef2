// The main menu for keyboard and screen-reader users, on the interface archive the build made:
// every button is named in the shipped message table and Tab walks the menu in order.
#include "app/MainForm.h"
#include "common/ProgramFolder.h"
#include "common/translations.h"
#include "support/BuiltInterface.h"
#include "ui/PageContext.h"
#include "ui/TyButton.h"

#include <QAccessible>
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace {

class MenuAccessibility : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        SetProgramFolder(Dir.path());
        ASSERT_NO_THROW(Interface.emplace());
        Context.Archive = &Interface->Archive;
    }
    void TearDown() override {
        Interface.reset();
        SetProgramFolder(QString());
    }
    QTemporaryDir Dir;
    std::optional<TBuiltInterface> Interface;
    TPageContext Context;
};

TEST_F(MenuAccessibility, EveryButtonHasItsNameAndTabWalksTheMenuInOrder) {
    const char* const names[TMainForm::kButtonCount] = {"Kurs",     "Ćwiczenia", "Gry",   "Wyniki",
                                                        "Opcje",    "Uczniowie", "Pomoc", "O programie",
                                                        "Licencje", "Wyjście"};
    TMainForm menu(Context);
    menu.show();
    menu.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&menu));
    ASSERT_EQ(QApplication::focusWidget(), &menu); // shown with no button chosen
    for (int tag = 0; tag < TMainForm::kButtonCount; ++tag) {
        TTyButton* button = menu.Button(tag);
        SCOPED_TRACE(button->objectName().toStdString());
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), QAccessible::PushButton);
        EXPECT_EQ(iface->text(QAccessible::Name), QString::fromUtf8(names[tag]));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), button);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), menu.Button(0)); // round again
}

// The hint a button shows under the mouse shows for the keyboard's focus too, and fades when the
// focus leaves the buttons.
TEST_F(MenuAccessibility, TheFocusedButtonShowsItsHint) {
    TMainForm menu(Context);
    menu.show();
    menu.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&menu));
    ASSERT_TRUE(menu.Image32->isHidden());
    for (int tag : {0, 1}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), menu.Button(tag));
        EXPECT_FALSE(menu.Image32->isHidden());
        EXPECT_EQ(menu.Image32->Alpha(), 255);
        EXPECT_FALSE(menu.BitmapList[tag].isNull());
        EXPECT_EQ(menu.Image32->Picture(), menu.BitmapList[tag]);
        EXPECT_FALSE(menu.HintTimer.isActive());
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(menu.Image32->Picture(), menu.BitmapList[0]);

    menu.setFocus();
    EXPECT_TRUE(menu.HintTimer.isActive()); // fading out, as after the mouse leaves
}

} // namespace

// The message dialog: layout arithmetic, default and cancel buttons, Esc versus closing, results.
#include "common/translations.h"
#include "ui/MsgDialog.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using B = TMsgDlgBtn;

// A pixel size, unlike a point size, does not scale with the screen's DPI. The tests measure with
// this same font and work out what they expect from it, so no glyph widths are written into them.
QFont KnownFont() {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(13);
    return f;
}

TEST(MessageLayout, FollowsTheArithmeticOfTheMessageFont) {
    const QFont font = KnownFont();
    const QFontMetrics fm(font);
    // The average letter width over both alphabets, cut to a whole number by the integer division.
    const int cx = fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52;
    const int cy = fm.height();
    ASSERT_GT(cx, 0);

    const QString text = QStringLiteral("Krótki tekst.");
    const TMessageLayout l = ComputeMessageLayout(font, text, true, {B::mbNo, B::mbYes}, 1024);
    EXPECT_EQ(l.cx, cx);
    // Each product is formed before the division, and the order matters in whole numbers: with cx
    // = 7, 10 * 7 / 4 is 17, while 10 * (7 / 4) would be 10.
    EXPECT_EQ(l.HorzMargin, 8 * cx / 4);
    EXPECT_EQ(l.VertMargin, 8 * cy / 8);
    EXPECT_EQ(l.HorzSpacing, 10 * cx / 4);
    EXPECT_EQ(l.VertSpacing, 10 * cy / 8);
    EXPECT_EQ(l.ButtonHeight, 14 * cy / 8);
    EXPECT_EQ(l.ButtonSpacing, 4 * cx / 4);
    EXPECT_EQ(l.ButtonWidth, 50 * cx / 4); // "Tak"/"Nie" are narrower than the minimum

    // 512 is half of the 1024 passed as the screen width. The zero height sets no limit, because
    // the returned rectangle grows downwards with the wrapped lines.
    const QRect box = fm.boundingRect(QRect(0, 0, 512, 0), Qt::AlignLeft | Qt::TextWordWrap, text);
    // A text lower than the 32-pixel icon does not shrink the content row, so the icon's height is
    // its minimum.
    const int contentHeight = std::max(box.height(), 32);
    const int contentWidth = box.width() + 32 + l.HorzSpacing;
    // Two buttons have one gap between them. The wider of this group and the content row decides
    // the client width.
    const int group = 2 * l.ButtonWidth + l.ButtonSpacing;
    EXPECT_EQ(l.ClientWidth, std::max(contentWidth, group) + 2 * l.HorzMargin);
    EXPECT_EQ(l.ClientHeight, contentHeight + l.ButtonHeight + l.VertSpacing + 2 * l.VertMargin);
    EXPECT_EQ(l.IconRect, QRect(l.HorzMargin, l.VertMargin, 32, 32));
    EXPECT_EQ(l.TextRect.topLeft(), QPoint(l.HorzMargin + 32 + l.HorzSpacing, l.VertMargin));
    ASSERT_EQ(l.ButtonRects.size(), 2u);
    const int top = contentHeight + l.VertMargin + l.VertSpacing;
    EXPECT_EQ(l.ButtonRects[0], QRect((l.ClientWidth - group) / 2, top, l.ButtonWidth, l.ButtonHeight));
    // QRect::right() is left + width - 1, hence the extra 1: a button at 10 that is 50 wide has
    // right() 59, and the gap starts at 60.
    EXPECT_EQ(l.ButtonRects[1].left(), l.ButtonRects[0].right() + 1 + l.ButtonSpacing);
}

TEST(MessageLayout, LongTextWrapsWithinHalfTheScreenAndCustomHasNoIcon) {
    const QFont font = KnownFont();
    const QString text = QString("słowo ").repeated(200);
    const TMessageLayout l = ComputeMessageLayout(font, text, false, {B::mbOK}, 800);
    EXPECT_LE(l.TextRect.width(), 400);
    // More than three line heights shows that the text really wrapped, rather than being cut at
    // the width limit.
    EXPECT_GT(l.TextRect.height(), 3 * QFontMetrics(font).height());
    EXPECT_TRUE(l.IconRect.isEmpty());
    EXPECT_EQ(l.TextRect.left(), l.HorzMargin);
}

// A caption is measured in the message table of the moment: the options page switches the
// language while the program runs, and a longer caption must still fit its button.
TEST(MessageLayout, ButtonsFitTheCaptionsOfALanguageSwitchedInTheRun) {
    const QFont font = KnownFont();
    const QFontMetrics fm(font);
    // Measured before the table is installed, to give the width that the longer caption must
    // exceed.
    const int narrow = ComputeMessageLayout(font, QStringLiteral("?"), true, {B::mbYes}, 1024).ButtonWidth;
    TTranslations table;
    const QString caption = QStringLiteral("Tak, zapisz wszystkie wyniki teraz");
    table.LoadFromLines({QStringLiteral("Yes=") + caption});
    // Translations is a global pointer to a local table, so it is set back to null before the
    // table goes out of scope and before the checks run.
    Translations = &table;
    const int wide = ComputeMessageLayout(font, QStringLiteral("?"), true, {B::mbYes}, 1024).ButtonWidth;
    Translations = nullptr;
    EXPECT_GE(wide, fm.boundingRect(QRect(0, 0, 0, 0), Qt::TextSingleLine, caption).width() + 8);
    EXPECT_GT(wide, narrow);
}

TEST(MessageDialog, DefaultAndCancelButtons) {
    // Each row gives the buttons, then the expected default and cancel button. With OK and Abort,
    // Esc belongs to OK, not Abort; a lone OK takes both roles.
    struct Case {
        std::vector<B> buttons;
        B def, cancel;
    } cases[] = {
        {{B::mbYes, B::mbNo}, B::mbYes, B::mbNo},
        {{B::mbOK, B::mbAbort}, B::mbOK, B::mbOK},
        {{B::mbOK, B::mbCancel}, B::mbOK, B::mbCancel},
        {{B::mbRetry, B::mbCancel}, B::mbRetry, B::mbCancel},
        {{B::mbOK}, B::mbOK, B::mbOK},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TMessageForm::DefaultOf(c.buttons), c.def);
        EXPECT_EQ(TMessageForm::CancelOf(c.buttons), c.cancel);
        TMessageForm form("text", TMsgDlgType::mtInformation, c.buttons, 0);
        // An ASSERT rather than an EXPECT, since the next lines dereference the pointer.
        ASSERT_NE(form.DefaultButton(), nullptr);
        EXPECT_EQ(form.DefaultButton()->objectName(), ButtonName(c.def));
        EXPECT_TRUE(form.DefaultButton()->isDefault());
        ASSERT_NE(form.CancelButton(), nullptr);
        EXPECT_EQ(form.CancelButton()->objectName(), ButtonName(c.cancel));
    }
}

TEST(MessageDialog, ButtonsInDisplayOrderWithTranslatedCaptionsAndPlainText) {
    TTranslations table;
    table.LoadFromLines({"Yes=Tak", "No=Nie", "Confirm=Potwierdzenie"});
    Translations = &table;
    // The table is in place only while the form is constructed, so the checks below also show that
    // captions and title are fixed by then. No is passed first, yet Yes must stand to its left.
    TMessageForm form("<b>Jan</b>", TMsgDlgType::mtConfirmation, {B::mbNo, B::mbYes}, 0);
    Translations = nullptr;
    EXPECT_EQ(form.windowTitle(), "Potwierdzenie");
    auto* yes = form.findChild<QPushButton*>("Yes");
    auto* no = form.findChild<QPushButton*>("No");
    ASSERT_TRUE(yes && no);
    EXPECT_EQ(yes->text(), "Tak");
    EXPECT_LT(yes->x(), no->x());
    auto* message = form.findChild<QLabel*>("Message");
    ASSERT_NE(message, nullptr);
    // As plain text, the tags in the message are displayed literally instead of making the name
    // bold.
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
}

// The form is shown without a modal loop. sendEvent delivers the key synchronously, so the result
// can be read as soon as it returns.
int EscResult(const std::vector<B>& buttons) {
    TMessageForm form("text", TMsgDlgType::mtInformation, buttons, 0);
    form.show();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&form, &esc);
    return form.result();
}

TEST(MessageDialog, EscPressesTheCancelButtonWhileClosingGivesTwo) {
    EXPECT_EQ(EscResult({B::mbOK, B::mbAbort}), mrOk);
    EXPECT_EQ(EscResult({B::mbYes, B::mbNo}), mrNo);
    EXPECT_EQ(EscResult({B::mbOK, B::mbCancel}), mrCancel);

    // The same buttons gave mrOk for Esc above; closing the window bypasses the cancel button and
    // gives mrCancel, though no Cancel button exists.
    TMessageForm form("text", TMsgDlgType::mtInformation, {B::mbOK, B::mbAbort}, 0);
    form.show();
    form.close();
    EXPECT_EQ(form.result(), mrCancel);
}

// Runs `action` on the dialog once it is shown modally.
void WhenModal(std::function<void(QWidget*)> action) {
    // The zero timer fires only when an event loop runs, here the dialog's own, so this must be
    // called before the blocking call that shows the dialog. The action is captured by copy
    // because it runs after this function has returned.
    QTimer::singleShot(0, [action] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        action(modal);
    });
}

TEST(MessageDialog, ShowMessageDialogReturnsTheResultOfTheButtonPressed) {
    WhenModal([](QWidget* w) { w->findChild<QPushButton*>("Abort")->click(); });
    EXPECT_EQ(ShowMessageDialog("x", TMsgDlgType::mtInformation, {B::mbOK, B::mbAbort}), mrAbort);

    WhenModal([](QWidget* w) { w->findChild<QPushButton*>("Yes")->click(); });
    EXPECT_EQ(ShowMessageDialog("x", TMsgDlgType::mtConfirmation, {B::mbYes, B::mbNo}), mrYes);

    WhenModal([](QWidget* w) {
        // The position is checked from inside the modal loop, while the dialog is still on screen.
        EXPECT_EQ(w->pos(), QPoint(17, 23));
        EXPECT_TRUE(w->findChild<QLabel*>("Image") == nullptr); // custom: no icon
        w->close();
    });
    EXPECT_EQ(ShowMessageDialogAt("x", TMsgDlgType::mtCustom, {B::mbOK}, 17, 23), mrCancel);

    WhenModal([](QWidget* w) {
        EXPECT_EQ(w->findChildren<QPushButton*>().size(), 1);
        EXPECT_EQ(w->windowTitle(), QApplication::applicationDisplayName());
        w->findChild<QPushButton*>("OK")->click();
    });
    // The notice has no result to compare; the checks are those in the action queued above, whose
    // click on OK ends the dialog.
    ShowNotice("notice");
}

} // namespace

// The key storm: every page of the program, on the real frame, gets every key of the keyboard
// with and without Shift, Ctrl, Alt and AltGr. After each key the program must be alive, must have
// reported no error, and must show a page (this one or the one the key leads to) with the focus on
// a visible control of it; a page that was left is opened again for the next key.
#include "KeyPages.h"
#include "app/Select.h"
#include "app/options.h"
#include "course/ScenarioForm.h"
#include "course/certificate.h"
#include "course/studding.h"
#include "games/BomberGame.h"
#include "games/BomberView.h"
#include "games/GalleryGame.h"
#include "games/GameSelect.h"
#include "games/TopTen.h"
#include "lesson/StdLesson.h"
#include "lesson/TypingTable.h"
#include "stats/Statistics.h"
#include "stats/results.h"
#include "ui/HTMLInstruction.h"
#include "ui/LessonHTML.h"
#include "ui/MsgDialog.h"
#include "ui/PopUpHelp.h"
#include "ui/TyButton.h"
#include "ui/TyCheckbox.h"
#include "ui/help.h"

#include <QFile>
#include <QRadioButton>
#include <vector>

namespace {

// Crosses 39 keys with 5 modifier states, which gives 195 strokes. The text of a stroke is worked
// out here as well as its key code, because a typing program reacts to the character and not only
// to the key.
std::vector<TStroke> KeyboardStrokes() {
    struct TKey {
        int Key;
        QString Text;
    };
    const std::vector<TKey> keys = {
        {Qt::Key_Left, {}},
        {Qt::Key_Right, {}},
        {Qt::Key_Up, {}},
        {Qt::Key_Down, {}},
        {Qt::Key_Home, {}},
        {Qt::Key_End, {}},
        {Qt::Key_PageUp, {}},
        {Qt::Key_PageDown, {}},
        {Qt::Key_Tab, QStringLiteral("\t")},
        {Qt::Key_Backtab, {}},
        {Qt::Key_Return, QStringLiteral("\r")},
        {Qt::Key_Enter, QStringLiteral("\r")},
        {Qt::Key_Escape, QStringLiteral("\x1b")},
        {Qt::Key_Space, QStringLiteral(" ")},
        {Qt::Key_F1, {}},
        {Qt::Key_F2, {}},
        {Qt::Key_F3, {}},
        {Qt::Key_F4, {}},
        {Qt::Key_F5, {}},
        {Qt::Key_F6, {}},
        {Qt::Key_F7, {}},
        {Qt::Key_F8, {}},
        {Qt::Key_F9, {}},
        {Qt::Key_F10, {}},
        {Qt::Key_F11, {}},
        {Qt::Key_F12, {}},
        {Qt::Key_Pause, {}},
        {Qt::Key_Menu, {}},
        {Qt::Key_Insert, {}},
        {Qt::Key_Delete, QStringLiteral("\x7f")},
        {Qt::Key_Backspace, QStringLiteral("\b")},
        {Qt::Key_A, QStringLiteral("a")},
        {Qt::Key_F, QStringLiteral("f")},
        {Qt::Key_J, QStringLiteral("j")},
        {Qt::Key_Q, QStringLiteral("q")},
        {Qt::Key_Z, QStringLiteral("z")},
        {Qt::Key_1, QStringLiteral("1")},
        {Qt::Key_unknown, QStringLiteral("ą")},
        {Qt::Key_unknown, QStringLiteral("ź")},
    };
    const Qt::KeyboardModifiers modifiers[] = {Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier,
                                               Qt::AltModifier, Qt::GroupSwitchModifier};
    // What the letters type with AltGr on the Polish (programmer's) layout.
    const auto altGr = [](const QString& t) -> QString {
        if (t == QLatin1String("a"))
            return QStringLiteral("ą");
        if (t == QLatin1String("z"))
            return QStringLiteral("ż");
        return t;
    };
    // The modifier is the outer loop, so the whole keyboard is sent plain first, then with Shift,
    // Ctrl, Alt and AltGr in turn.
    std::vector<TStroke> strokes;
    for (const Qt::KeyboardModifiers mods : modifiers)
        for (const TKey& k : keys) {
            QString text = k.Text;
            // Only single letters change their text with Shift or Ctrl. The digit, the space and
            // control characters such as Tab keep theirs, and keys without text stay empty.
            const bool letter = text.size() == 1 && text[0].isLetter();
            // For example "a" becomes "A" with Shift, character 1 with Ctrl and "ą" with AltGr,
            // while "z" gives "Z", 26 and "ż". The limit of 128 keeps "ą" and "ź" out of the Ctrl
            // sum, which holds only for a to z; they go through Ctrl unchanged. Alt changes no
            // text.
            if (letter && (mods & Qt::ShiftModifier))
                text = text.toUpper();
            else if (letter && text[0].unicode() < 128 && (mods & Qt::ControlModifier))
                text = QString(QChar(text[0].unicode() - 'a' + 1)); // what X makes of Ctrl+letter
            else if (mods & Qt::GroupSwitchModifier)
                text = altGr(text);
            strokes.push_back({k.Key, text, mods});
        }
    return strokes;
}

// Storm drives the pages inside the frame and StormModal the separate windows; the helpers below
// them bring the program to a given page. Those helpers are called again whenever a key has left
// the page, so each must work from whatever page is shown at that moment and not just once.
class KeyStorm : public TKeyPagesTest {
protected:
    void SetUp() override {
        TKeyPagesTest::SetUp();
        // A failed ASSERT leaves only the function it stands in, so after a failure in the base
        // SetUp this one would go on to log on without its preparations.
        if (HasFatalFailure())
            return;
        LogOn();
        ShowFrame();
    }

    // Opens the page with `open` and sends it every stroke; `shown` tells whether the page (in the
    // state `open` left it) is still the one shown. A key that leaves it is fine: the page is
    // opened again for the next key.
    // `skip` leaves out a key where it would end the program (the menu's exit button).
    void Storm(const QString& name, const std::function<void()>& open, const std::function<bool()>& shown,
               const std::function<bool(const TStroke&)>& skip = {}) {
        SCOPED_TRACE(name.toStdString());
        open();
        Settle(Frame.get());
        ASSERT_TRUE(shown()) << "the page does not open";
        QString last = QStringLiteral("(opening)");
        // Lost focus is reported once per page and the storm goes on. The other checks are ASSERTs
        // and end the storm of this page, since the later keys would have nothing sound to act on.
        bool focusTold = false;
        int left = 0; // keys that led away from the page
        for (const TStroke& s : Strokes) {
            // The page is opened again only when the next key is due, not right after the key that
            // left it. This way the checks below also examine the page that the key led to.
            if (!shown()) {
                ++left;
                open();
                Settle(Frame.get());
                ASSERT_TRUE(shown()) << "the page does not open again after " << last.toStdString();
            }
            // Asked only after the page is surely shown, because the answer may depend on the
            // control that has the focus now. A key left out does not change `last`, so a failure
            // names the last key really sent.
            if (skip && skip(s))
                continue;
            last = s.Name();
            Press(s, Frame.get());
            Settle(Frame.get());
            ASSERT_EQ(QuitRequests, 0) << last.toStdString();
            ASSERT_TRUE(Frame->isVisible()) << last.toStdString();
            // This may be another page than the one under test, so the focus is looked for on the
            // page now shown.
            QWidget* page = Shown();
            ASSERT_NE(page, nullptr) << "no page after " << last.toStdString();
            ASSERT_TRUE(page->isVisible()) << "a hidden page after " << last.toStdString();
            if (!focusTold) {
                QWidget* f = QApplication::focusWidget();
                // A list that a key opened (a combo box's) has the focus while it is open.
                const bool popup = f && f->window()->windowType() == Qt::Popup;
                // isAncestorOf is false for the widget itself and for a child in a window of its
                // own. A page that holds the focus itself and an open list therefore need their
                // own terms.
                const bool ok =
                    f && f->isVisible() && f->isEnabled() && (f == page || page->isAncestorOf(f) || popup);
                EXPECT_TRUE(ok) << "focus lost after " << last.toStdString() << " on "
                                << page->metaObject()->className() << ": "
                                << (f ? f->metaObject()->className() : "none") << " "
                                << (f ? f->objectName().toStdString() : "");
                focusTold = !ok;
            }
        }
        // No stroke was seen to leave the page, but the focus may never have stood on the right
        // control. The slower search with Tab then decides.
        if (left == 0)
            ExpectWayOut(open, shown);
    }

    // No dead end: some control that Tab reaches leads away from the page with Enter.
    void ExpectWayOut(const std::function<void()>& open, const std::function<bool()>& shown) {
        // Each round opens the page afresh and goes one control further: the first presses Tab
        // once and then Enter, the third presses Tab three times and then Enter. Reopening keeps
        // an earlier Enter from changing where the next round begins. The limit of 40 ends the
        // search when Tab only goes round in a circle.
        for (int stops = 1; stops <= 40; ++stops) {
            open();
            Settle(Frame.get());
            for (int i = 0; i < stops; ++i)
                PressKey(Qt::Key_Tab, Frame.get());
            PressKey(Qt::Key_Return, Frame.get());
            Settle(Frame.get());
            if (!shown())
                return;
        }
        ADD_FAILURE() << "a dead end: no key leads away from the page";
    }

    // A modal window made by `make` is shown the way exec shows it and gets every stroke; one that
    // a key closed is made again. Windows it opens itself are closed by the timer.
    void StormModal(const QString& name, const std::function<QDialog*()>& make) {
        SCOPED_TRACE(name.toStdString());
        std::unique_ptr<QDialog> dialog;
        QString last = QStringLiteral("(opening)");
        int closed = 0;
        for (const TStroke& s : Strokes) {
            // True for the first stroke and after every key that closed the window. The new window
            // takes the place of the old one, which unique_ptr deletes; `make` therefore has to
            // return a new object each time and must not keep it. The parent given to the window
            // does no harm to this, as a deleted QObject takes itself off its parent's list.
            if (!dialog || !dialog->isVisible()) {
                dialog.reset(make());
                ASSERT_NE(dialog, nullptr);
                // exec would not return until the window closed, and no stroke could be sent from
                // this loop. Setting the modality by hand and calling show gives a modal window
                // while control stays here.
                dialog->setWindowModality(Qt::ApplicationModal);
                Kept = dialog.get();
                dialog->show();
                dialog->activateWindow();
                Settle(Frame.get());
                ASSERT_TRUE(dialog->isVisible()) << "does not open again after " << last.toStdString();
            }
            last = s.Name();
            Press(s, dialog.get());
            Settle(Frame.get());
            ASSERT_TRUE(Frame->isVisible()) << last.toStdString();
            if (!dialog->isVisible())
                ++closed;
        }
        // Cleared while the window still exists, as it is deleted when this function ends.
        Kept = nullptr;
        EXPECT_GT(closed, 0) << "a dead end: no key closes the window";
    }

    // Goes through the main menu and then picks the tab every time, because an earlier key may
    // have left the chooser on another tab. The tests compare the active page with the number
    // asked for here.
    TSelectForm* Chooser(int page) {
        Frame->ShowMainMenu();
        TSelectForm* form = Frame->ShowExerciseChooser();
        form->TabClick(form->Tab(page));
        return form;
    }
    // A standard exercise from the chooser's first list, as Enter starts it.
    void OpenLesson() {
        Chooser(0)->StartPage(0);
        Settle(Frame.get());
    }
    // A short text typed to its end: the results page.
    void OpenResults() {
        // The file is written anew at each opening, so every run types the same five characters
        // and a line end.
        const QString path = Dir->filePath(QStringLiteral("short.txt"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("fj fj\r\n");
        f.close();
        TSelectForm* chooser = Chooser(0);
        // The lesson is started directly and not from the chooser's list, so the page to go back
        // to is named here.
        Frame->SetReturnPage(chooser);
        TStdLessonForm* lesson = Frame->ShowLessonWindow();
        ASSERT_TRUE(lesson->StartTextExercise(path, "Teksty", "Krótki"));
        Settle(Frame.get());
        // The loop ends as soon as the lesson window is no longer shown. The short text needs far
        // fewer than 20 keys; the limit only stops a lesson that never ends, and Storm then
        // reports that the page does not open.
        for (int i = 0; i < 20 && ShownAs<TStdLessonForm>(); ++i) {
            // The lesson itself says which character it waits for, so the text is typed without
            // errors. The unsigned type keeps codes above 127 positive, without which the
            // comparison with 182 could never hold. Codes 182 and 13 are answered with Enter, and
            // 102, for example, is typed as "f".
            const unsigned char c = lesson->Table->NextChar();
            if (c == 182 || c == 13)
                PressKey(Qt::Key_Return, lesson->Table);
            else
                Press({Qt::Key_unknown, QString(QChar(c)), Qt::NoModifier}, Frame.get());
            Settle(Frame.get());
        }
    }
    TStuddingForm* OpenCourse() {
        TMainForm* menu = Frame->ShowMainMenu();
        Q_EMIT menu->CourseBtn->Click();
        Settle(Frame.get());
        // The button may lead to the scenario chooser or straight to the course, so the chooser is
        // confirmed only when it is there. If neither way ends in the course, the result is null.
        if (auto* chooser = ShownAs<TScenarioForm>()) {
            chooser->OKBtnClick();
            Settle(Frame.get());
        }
        return ShownAs<TStuddingForm>();
    }
    // Sets both the tab and the radio button each time, so that a choice changed by an earlier key
    // does not carry over into the next opening. Returns null when the frame gives no games
    // window, and callers must allow for that.
    TGameSelectForm* GameChooser(int page) {
        Frame->ShowMainMenu();
        TGameSelectForm* form = Frame->ShowGameChooser();
        if (form) {
            form->TabClick(page == TGameSelectForm::kPageBomber ? form->TyCheckbox1 : form->TyCheckbox2);
            form->RadioAll->setChecked(true);
        }
        return form;
    }
    void StartGame(int page) {
        TGameSelectForm* form = GameChooser(page);
        ASSERT_NE(form, nullptr);
        // A refused start may be explained in a message window, so the texts collected so far are
        // added to the failure.
        ASSERT_TRUE(form->StartGame()) << ModalTexts.join('\n').toStdString();
        Settle(Frame.get());
    }

    // Built once for each test object and shared by all the storms of that test.
    const std::vector<TStroke> Strokes = KeyboardStrokes();
};

// One suite per page group: CTest runs them side by side.
class KeyStormMenu : public KeyStorm {};
class KeyStormChooser : public KeyStorm {};
class KeyStormLesson : public KeyStorm {};
class KeyStormCourse : public KeyStorm {};
class KeyStormStats : public KeyStorm {};
class KeyStormGamesWindow : public KeyStorm {};
class KeyStormGames : public KeyStorm {};
class KeyStormHelp : public KeyStorm {};

} // namespace

TEST_F(KeyStormMenu, MainMenu) {
    // The exit button ends the program as it should; every other key is pressed on it too.
    Storm(
        "main menu", [this] { Frame->ShowMainMenu(); }, [this] { return ShownAs<TMainForm>() != nullptr; },
        [this](const TStroke& s) {
            auto* menu = ShownAs<TMainForm>();
            // The modifiers are not looked at, so Enter with Shift or Ctrl on the exit button is
            // left out too. The same keys are still sent when another control has the focus.
            const bool activates =
                s.Key == Qt::Key_Return || s.Key == Qt::Key_Enter || s.Key == Qt::Key_Space;
            return menu && activates && QApplication::focusWidget() == menu->CloseBtn;
        });
}

TEST_F(KeyStormMenu, StudentsWindow) {
    StormModal("students window", [] { return new TLogonForm(PanelForm->Context(), PanelForm); });
}

TEST_F(KeyStormChooser, ExerciseChooser) {
    for (int page = 0; page < TSelectForm::kPageCount; ++page)
        Storm(
            QStringLiteral("exercise chooser %1").arg(page), [this, page] { Chooser(page); },
            [this, page] {
                // The tab is part of the condition: a key that turns to another tab counts as
                // leaving, and the next key starts from the right tab again.
                auto* f = ShownAs<TSelectForm>();
                return f && f->ActivePage() == QString::number(page);
            });
}

TEST_F(KeyStormLesson, Lesson) {
    Storm(
        "lesson", [this] { OpenLesson(); }, [this] { return ShownAs<TStdLessonForm>() != nullptr; });
    StormModal("instruction window", [] {
        auto* w = new TMessageForm2(PanelForm->MainArchive(), PanelForm);
        w->LoadPage(QStringLiteral("help\\lessons\\l_01.htm"));
        return w;
    });
}

TEST_F(KeyStormLesson, Results) {
    Storm(
        "results", [this] { OpenResults(); }, [this] { return ShownAs<TResultsForm>() != nullptr; });
}

TEST_F(KeyStormCourse, Course) {
    Storm(
        "scenario chooser",
        [this] {
            // The page is shown here without its usual way in, so the page it returns to is set
            // beforehand.
            Frame->SetReturnPage(Frame->ShowMainMenu());
            Frame->ShowScenarioChooser();
        },
        [this] { return ShownAs<TScenarioForm>() != nullptr; });
    Storm(
        "course", [this] { OpenCourse(); }, [this] { return ShownAs<TStuddingForm>() != nullptr; });
    Storm(
        "certificate",
        [this] {
            Frame->SetReturnPage(Frame->ShowMainMenu());
            Frame->ShowCertificate()->Fill(QStringLiteral("help\\course\\certyfikat.htm"), 0);
        },
        [this] { return ShownAs<TCertificateForm>() != nullptr; });
}

TEST_F(KeyStormStats, Statistics) {
    for (int page = 0; page < TStatForm::kPageCount; ++page)
        Storm(
            QStringLiteral("statistics %1").arg(page),
            [this, page] {
                TStatForm* form = Frame->ShowStatistics();
                // The order of the array is the page number, so it must have an entry for every
                // page below kPageCount.
                TTyCheckbox* tabs[] = {form->TyCheckbox1, form->TyCheckbox2, form->TyCheckbox3,
                                       form->TyCheckbox4};
                form->TabClick(tabs[page]);
            },
            [this, page] {
                auto* f = ShownAs<TStatForm>();
                return f && f->ActivePage() == QString::number(page);
            });
}

TEST_F(KeyStormMenu, Options) {
    for (int page = 0; page < TOptionsForm::kPageCount; ++page)
        Storm(
            QStringLiteral("options %1").arg(page),
            [this, page] {
                TOptionsForm* form = Frame->ShowOptions();
                form->TabClick(form->Tab(page));
            },
            [this, page] {
                auto* f = ShownAs<TOptionsForm>();
                return f && f->ActivePage() == QString::number(page);
            });
}

TEST_F(KeyStormGamesWindow, GamesWindowAndTopTen) {
    for (int page : {TGameSelectForm::kPageBomber, TGameSelectForm::kPageGallery})
        Storm(
            QStringLiteral("games window %1").arg(page), [this, page] { GameChooser(page); },
            [this, page] {
                auto* f = ShownAs<TGameSelectForm>();
                return f && f->ActivePage() == QString::number(page);
            });
    Storm(
        "gallery top ten",
        [this] {
            // The games window is opened first to serve as the page behind the table, and this is
            // repeated at every reopening.
            Frame->SetReturnPage(GameChooser(TGameSelectForm::kPageGallery));
            ShowGalleryTopTen(Frame->Games(), 120);
        },
        [this] { return ShownAs<TGalleryTopTenForm>() != nullptr; });
    Storm(
        "bomber top ten",
        [this] {
            Frame->SetReturnPage(GameChooser(TGameSelectForm::kPageBomber));
            ShowBomberTopTen(Frame->Games(), 1, 340);
        },
        [this] { return ShownAs<TBomberTopTenForm>() != nullptr; });
}

TEST_F(KeyStormGames, Games) {
    // Only the game's view counts as the page. When a key ends the game or leads out of it, the
    // next key gets a newly started game.
    Storm(
        "gallery game", [this] { StartGame(TGameSelectForm::kPageGallery); },
        [this] { return ShownAs<TGalleryView>() != nullptr; });
    Storm(
        "bomber game", [this] { StartGame(TGameSelectForm::kPageBomber); },
        [this] { return ShownAs<TBomberView>() != nullptr; });
}

TEST_F(KeyStormHelp, HelpAndMessages) {
    Storm(
        "help", [this] { Frame->ShowHelp(); }, [this] { return ShownAs<THelpForm>() != nullptr; });
    Storm(
        "lesson page",
        [this] {
            Frame->SetReturnPage(Frame->ShowMainMenu());
            Frame->ShowLessonHtml()->ShowLessonPage(QStringLiteral("help\\lessons\\l_01.htm"),
                                                    QStringLiteral("1"), QStringLiteral("1"));
        },
        [this] { return ShownAs<TLessonHtmlForm>() != nullptr; });
    StormModal("pop-up help", [] {
        auto* w = new TPopUpHelpForm(PanelForm->MainArchive(), PanelForm);
        w->LoadPage(QStringLiteral("help\\help_course.htm"));
        return w;
    });
    const TMsgDlgButtons sets[] = {{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel},
                                   {TMsgDlgBtn::mbOK},
                                   {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo},
                                   {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbAbort}};
    // Each set of buttons gets the full storm and must have at least one key that closes the
    // window. Capturing `buttons` by reference is enough, because StormModal calls the lambda only
    // before it returns.
    for (const TMsgDlgButtons& buttons : sets)
        StormModal(QStringLiteral("message with %1 buttons").arg(buttons.size()), [&buttons] {
            return new TMessageForm(QStringLiteral("Zażółć gęślą jaźń?"), TMsgDlgType::mtConfirmation,
                                    buttons, 0, PanelForm);
        });
}

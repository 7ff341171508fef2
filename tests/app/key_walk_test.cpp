// The keyboard-only walk: a student goes from the students window through an exercise typed to its
// end, a step of the course, a game started and left, and the statistics back to the main menu,
// with keys alone. On every stop the focus is on a visible, enabled control of the page shown, and
// that control shows a focus mark (it looks different with the focus than without).
#include "KeyPages.h"
#include "app/Select.h"
#include "common/Cp1250.h"
#include "course/ScenarioForm.h"
#include "course/studding.h"
#include "games/GalleryGame.h"
#include "games/GameSelect.h"
#include "lesson/StdLesson.h"
#include "lesson/TypingTable.h"
#include "stats/Statistics.h"
#include "stats/results.h"
#include "support/RawSql.h"
#include "ui/HTMLInstruction.h"
#include "ui/LessonHTML.h"
#include "ui/TyButton.h"
#include "ui/TyCheckbox.h"

#include <QListWidget>
#include <QRadioButton>
#include <deque>
#include <set>

namespace {

// Counts every mouse button and move event the application delivers.
class TMouseCounter : public QObject {
public:
    int Count = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            ++Count;
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

class KeyWalk : public TKeyPagesTest {
protected:
    void SetUp() override {
        TKeyPagesTest::SetUp();
        if (HasFatalFailure())
            return;
        // The modal windows of the walk, answered in order by the steps queued for them.
        OnModal = [this](QWidget* w) {
            if (ModalSteps.empty()) {
                ADD_FAILURE() << "an unexpected window: " << w->metaObject()->className();
                w->close();
                return;
            }
            auto step = std::move(ModalSteps.front());
            ModalSteps.pop_front();
            step(w);
        };
        qApp->installEventFilter(&Mice);
    }
    void TearDown() override {
        qApp->removeEventFilter(&Mice);
        OnModal = {};
        TKeyPagesTest::TearDown();
    }

    // The window keys now go to: the modal one, else the frame's page.
    QWidget* Window() const {
        QWidget* modal = QApplication::activeModalWidget();
        return modal ? modal : Shown();
    }

    // The focus is on a visible, enabled control of `where`, which shows that it has it.
    void CheckFocus(QWidget* where, bool mark = true) {
        QWidget* f = QApplication::focusWidget();
        ASSERT_NE(f, nullptr) << "no focus on " << where->metaObject()->className();
        const std::string name = std::string(f->metaObject()->className()) + " " +
                                 f->objectName().toStdString() + " on " + where->metaObject()->className();
        EXPECT_TRUE(f == where || where->isAncestorOf(f)) << name << " is not on the page shown";
        EXPECT_TRUE(f->isVisible()) << name;
        EXPECT_TRUE(f->isEnabled()) << name;
        EXPECT_TRUE(f->hasFocus()) << name;
        if (!mark || f == where || Marked.count(f))
            return;
        // What the student sees of the control and a few pixels round it (where a ring is drawn).
        QWidget* window = f->window();
        const QRect around(f->mapTo(window, QPoint(-4, -4)), f->size() + QSize(8, 8));
        const QImage with = window->grab(around).toImage();
        f->clearFocus();
        const QImage without = window->grab(around).toImage();
        f->setFocus(Qt::TabFocusReason);
        EXPECT_NE(with, without) << name << " shows no focus mark";
        Marked.insert(f);
    }

    // Presses Tab until the focus is on one of `targets` (checking every stop on the way); false
    // when a whole round did not reach it.
    QWidget* TabTo(const std::set<QWidget*>& targets, bool backwards = false) {
        QWidget* page = Window();
        for (int i = 0; i < 60; ++i) {
            if (targets.count(QApplication::focusWidget()))
                return QApplication::focusWidget();
            PressKey(backwards ? Qt::Key_Backtab : Qt::Key_Tab, Frame.get());
            Settle(Frame.get());
            CheckFocus(page);
        }
        ADD_FAILURE() << "Tab never reaches the control on " << page->metaObject()->className();
        return nullptr;
    }
    bool TabTo(QWidget* target) { return TabTo(std::set<QWidget*>{target}) == target; }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        PressKey(key, Frame.get(), mods);
        Settle(Frame.get());
    }

    // An instruction window over the lesson: read, then closed with Enter.
    void ExpectInstructionWindow() {
        ModalSteps.push_back([this](QWidget* w) {
            EXPECT_NE(qobject_cast<TMessageForm2*>(w), nullptr) << w->metaObject()->className();
            CheckFocus(w);
            PressKey(Qt::Key_Return, w);
        });
    }

    // Types the lesson shown to its end, the way the keys come.
    void TypeLesson() {
        auto* lesson = ShownAs<TStdLessonForm>();
        ASSERT_NE(lesson, nullptr);
        for (int i = 0; i < 20000 && ShownAs<TStdLessonForm>() == lesson; ++i) {
            if (i % 100 == 0) {
                ASSERT_EQ(QApplication::focusWidget(), lesson->Table) << "the typing table lost the focus";
            }
            const unsigned char c = lesson->Table->NextChar();
            if (c == 182 || c == 13)
                PressKey(Qt::Key_Return, Frame.get());
            else
                Press({Qt::Key_unknown, QString(QChar(cp1250::ToUnicode(c))), Qt::NoModifier}, Frame.get());
            Settle(Frame.get());
        }
        ASSERT_NE(ShownAs<TStdLessonForm>(), lesson) << "the lesson never ended";
    }

    std::deque<std::function<void(QWidget*)>> ModalSteps;
    std::set<QWidget*> Marked; // controls whose focus mark was seen
    TMouseCounter Mice;
};

} // namespace

TEST_F(KeyWalk, FromTheStudentsWindowEverywhereAndBackWithKeysAlone) {
    // The students window at start-up: the only student is chosen, Enter logs her on.
    TRecord r = TRawSql{*Dm}.Student().NewRecord();
    r.SetInteger("ID_GROUP", -1);
    r.SetText("NAME", QStringLiteral("Ala"));
    r.SetInteger("COURSE", -1);
    r.SetText("SEX", QStringLiteral("W"));
    const int ala = TRawSql{*Dm}.Student().Append(r).AsInteger("ID_STUDENT");
    bool logonSeen = false;
    ModalSteps.push_back([&](QWidget* w) {
        logonSeen = qobject_cast<TLogonForm*>(w) != nullptr;
        EXPECT_TRUE(logonSeen) << w->metaObject()->className();
        CheckFocus(w);
        PressKey(Qt::Key_Return, w);
    });
    // The menu the frame made at its creation runs the start-up log-on at its first paint.
    Frame->ShowMainMenu()->SetStartupLogonPending(true);
    ShowFrame();
    for (int i = 0; i < 50 && !logonSeen; ++i)
        QTest::qWait(10);
    Settle(Frame.get());
    ASSERT_TRUE(logonSeen) << "no students window at start-up";
    ASSERT_EQ(Dm->LoggedStudent(), ala);

    // An exercise from the chooser, typed to its end; the results; back to the menu.
    auto* menu = ShownAs<TMainForm>();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(TabTo(menu->ExercisesBtn));
    Key(Qt::Key_Return);
    auto* chooser = ShownAs<TSelectForm>();
    ASSERT_NE(chooser, nullptr);
    CheckFocus(chooser);
    ASSERT_TRUE(TabTo(chooser->ListBox1));
    Key(Qt::Key_Home);
    ExpectInstructionWindow();
    Key(Qt::Key_Return);
    ASSERT_NE(ShownAs<TStdLessonForm>(), nullptr);
    ASSERT_NO_FATAL_FAILURE(TypeLesson());
    auto* results = ShownAs<TResultsForm>();
    ASSERT_NE(results, nullptr) << "no results after the exercise";
    CheckFocus(results);
    Key(Qt::Key_Return);
    ASSERT_EQ(ShownAs<TSelectForm>(), chooser);
    CheckFocus(chooser);
    ASSERT_TRUE(TabTo(chooser->MenuBtn));
    Key(Qt::Key_Return);
    ASSERT_EQ(ShownAs<TMainForm>(), menu);

    // The course: chosen in the scenario chooser, one step of it done, back to the menu.
    ASSERT_TRUE(TabTo(menu->CourseBtn));
    Key(Qt::Key_Return);
    auto* scenarios = ShownAs<TScenarioForm>();
    ASSERT_NE(scenarios, nullptr);
    CheckFocus(scenarios);
    Key(Qt::Key_Return);
    auto* course = ShownAs<TStuddingForm>();
    ASSERT_NE(course, nullptr);
    CheckFocus(course);
    const auto position = std::make_pair(course->CurrentLesson(), course->CurrentExercise());
    ExpectInstructionWindow();
    Key(Qt::Key_Return);
    for (int step = 0; step < 5 && ShownAs<TStuddingForm>() != course; ++step) {
        if (ShownAs<TStdLessonForm>()) {
            ASSERT_NO_FATAL_FAILURE(TypeLesson());
        } else {
            ASSERT_TRUE(ShownAs<TResultsForm>() || ShownAs<TLessonHtmlForm>())
                << "the course step shows " << Shown()->metaObject()->className();
            CheckFocus(Shown());
            Key(Qt::Key_Return);
        }
    }
    ASSERT_EQ(ShownAs<TStuddingForm>(), course);
    CheckFocus(course);
    EXPECT_NE(std::make_pair(course->CurrentLesson(), course->CurrentExercise()), position)
        << "the course did not move on";
    ModalSteps.clear(); // a course exercise without instructions shows none
    ASSERT_TRUE(TabTo(course->BtnMenu));
    Key(Qt::Key_Return);
    ASSERT_EQ(ShownAs<TMainForm>(), menu);

    // A game with every letter, started with Enter and left with Esc; back to the menu.
    ASSERT_TRUE(TabTo(menu->GamesBtn));
    Key(Qt::Key_Return);
    auto* games = ShownAs<TGameSelectForm>();
    ASSERT_NE(games, nullptr);
    CheckFocus(games);
    ASSERT_EQ(games->ActivePage(), QString::number(TGameSelectForm::kPageGallery));
    ASSERT_TRUE(TabTo({games->RadioAll, games->RadioDone, games->RadioOther}));
    for (int i = 0; i < 3 && !games->RadioAll->isChecked(); ++i)
        Key(Qt::Key_Up);
    ASSERT_TRUE(games->RadioAll->isChecked());
    Key(Qt::Key_Return);
    ASSERT_NE(ShownAs<TGalleryView>(), nullptr)
        << "the game did not start: " << ModalTexts.join('\n').toStdString();
    for (const char* letters = "asdf"; *letters; ++letters)
        Press({Qt::Key_unknown, QString(QChar(*letters)), Qt::NoModifier}, Frame.get());
    Key(Qt::Key_Escape);
    ASSERT_EQ(ShownAs<TGameSelectForm>(), games)
        << (Shown() ? Shown()->metaObject()->className() : "no page");
    CheckFocus(games);
    ASSERT_TRUE(TabTo(games->TyButton2));
    Key(Qt::Key_Return);
    ASSERT_EQ(ShownAs<TMainForm>(), menu);

    // The statistics: every tab by the keys, then back to the menu.
    ASSERT_TRUE(TabTo(menu->ResultsBtn));
    Key(Qt::Key_Return);
    auto* stats = ShownAs<TStatForm>();
    ASSERT_NE(stats, nullptr);
    CheckFocus(stats);
    TTyCheckbox* tabs[] = {stats->TyCheckbox2, stats->TyCheckbox3, stats->TyCheckbox4, stats->TyCheckbox1};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(TabTo(tabs[i]));
        Key(Qt::Key_Space);
        EXPECT_EQ(stats->ActivePage(), QString::number((i + 1) % 4));
        CheckFocus(stats);
    }
    ASSERT_TRUE(TabTo(stats->MenuBtn));
    Key(Qt::Key_Return);
    ASSERT_EQ(ShownAs<TMainForm>(), menu);

    EXPECT_EQ(Mice.Count, 0) << "mouse events on the way";
    EXPECT_EQ(QuitRequests, 0);
}

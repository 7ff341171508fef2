// The main menu and the students window on a temporary program folder with a real database and
// the built interface archive; modal windows are answered by a script while they are open.
#include "app/MainForm.h"
#include "app/logon.h"
#include "common/OptionKeys.h"
#include "common/OptionsReg.h"
#include "common/ProgramFolder.h"
#include "common/translations.h"
#include "store/DataModule.h"
#include "support/BuiltInterface.h"
#include "support/RawSql.h"
#include "ui/MsgDialog.h"
#include "ui/PageContext.h"
#include "ui/TyButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

// Acts on the modal windows that open, one step per window, in order. A window nobody expected
// is recorded and closed so that a failing test cannot hang.
class TModalScript {
public:
    using TStep = std::function<void(QWidget*)>;

    // A modal window runs its own event loop inside the call that opened it, so code after that
    // call cannot reach the window. This timer still fires in that loop and lets a step act while
    // the caller is blocked. The connection ends with Timer_, which is a member, so the lambda
    // cannot outlive the script.
    TModalScript() {
        Timer_.setInterval(5);
        QObject::connect(&Timer_, &QTimer::timeout, [this] { Tick(); });
        Timer_.start();
    }
    // Answers a message dialog with the button of that name ("OK", "Abort", "Yes", "No").
    TModalScript& Answer(const QString& button) {
        // The button name is captured by value because the step runs long after Answer has
        // returned.
        Steps_.push_back([this, button](QWidget* w) {
            auto* form = qobject_cast<TMessageForm*>(w);
            if (!form) {
                Unexpected << QStringLiteral("not a message: ") + w->metaObject()->className();
                w->close();
                return;
            }
            // The text is taken before the click, since the click answers the dialog and may end
            // it.
            Messages << form->findChild<QLabel*>(QStringLiteral("Message"))->text();
            QPushButton* b = form->findChild<QPushButton*>(button);
            // A dialog without the named button is rejected, so its event loop ends and the
            // mismatch is left in Unexpected for the test to report.
            if (!b) {
                Unexpected << QStringLiteral("no button ") + button;
                form->reject();
                return;
            }
            b->click();
        });
        return *this;
    }
    // Queues a step for the students window. The window is counted before the action runs, so
    // LogonFormsSeen is right even if the action closes it.
    TModalScript& OnLogonForm(std::function<void(TLogonForm*)> action) {
        Steps_.push_back([this, action](QWidget* w) {
            if (auto* form = qobject_cast<TLogonForm*>(w)) {
                ++LogonFormsSeen;
                action(form);
            } else {
                Unexpected << QStringLiteral("not the students window: ") + w->metaObject()->className();
                w->close();
            }
        });
        return *this;
    }
    // True once the last step has been taken from the queue, which happens before that step runs.
    // A caller that needs the window gone as well must use Finish.
    bool Done() const { return Steps_.empty(); }

    QStringList Messages;
    QStringList Unexpected;
    int LogonFormsSeen = 0;

private:
    // Runs every 5 ms and does nothing unless a visible modal window is open that has not been
    // handled yet. Each new window uses up one step, so the steps must be queued in the order in
    // which the windows will open.
    void Tick() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal == Last_)
            return;
        // Noted before the step runs, so a window that is still open at the next tick does not use
        // up a second step.
        Last_ = modal;
        if (Steps_.empty()) {
            Unexpected << QStringLiteral("unexpected window: ") + modal->metaObject()->className();
            modal->close();
            return;
        }
        // The step is moved out and removed first, so it stays alive while it runs and may itself
        // change the queue.
        TStep step = std::move(Steps_.front());
        Steps_.pop_front();
        step(modal);
    }

    QTimer Timer_;
    std::deque<TStep> Steps_;
    // A QPointer becomes null when the window is destroyed. With a plain pointer, a later window
    // at the same address would be taken for the one already answered.
    QPointer<QWidget> Last_;
};

// Gives each test its own program folder, settings and picture archive. The database is not opened
// here: a test calls OpenDatabase itself, because some need it in shared mode or more than once.
class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        SetProgramFolder(Dir.path());
        ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("data")));
        Settings = std::make_unique<TPrgReg>(Dir.path() + QStringLiteral("/typoria.ini"));
        PrgReg = Settings.get();

        // Pictures and texts from the archive the build made.
        ASSERT_NO_THROW(Interface.emplace());
        Context.Settings = Settings.get();
        // Context keeps a plain pointer into Interface, so Interface must stay in place until
        // Context has been cleared.
        Context.Archive = &Interface->Archive;

        // A request to quit is only counted, so a test can check that the program would end and
        // still go on.
        Context.Navigator.RequestQuit = [this] { ++QuitRequests; };
    }
    // Undoes SetUp from the users down to what they use. Context goes first as it points at the
    // settings, the archive and the stores; DM is cleared before its object is destroyed; and the
    // data module goes before the settings it was given.
    void TearDown() override {
        Context = TPageContext();
        DM = nullptr;
        Dm.reset();
        Interface.reset();
        PrgReg = nullptr;
        Settings.reset();
        SetProgramFolder(QString());
    }

    // Opens the database of the temporary folder, local unless shared is asked for. The mode is
    // written to the settings before the data module is made, so the new module already finds it.
    // After Dm.reset() it can be called again and finds the rows written earlier.
    void OpenDatabase(bool shared = false) {
        PrgReg->Write(OptKeys::DBLocal, !shared);
        Dm = std::make_unique<TDM>(PrgReg);
        DM = Dm.get();
        Context.SetStores(Dm.get());
        Dm->OpenDatabase();
    }
    int AddGroup(const QString& name) {
        TRecord r(Schema::Group());
        r.SetText(QStringLiteral("NAME"), name);
        return TRawSql{*Dm}.Group().Append(r).AsInteger(QStringLiteral("ID_GROUP"));
    }
    // Inserts the row directly, without the students window, and returns its new ID. A group of -1
    // means no group, as for a student added on a single workstation.
    int AddStudent(const QString& name, int group = -1) {
        return TRawSql(*Dm)
            .Write(QStringLiteral("INSERT INTO \"student\" (\"ID_GROUP\", \"NAME\", \"COURSE\", \"SEX\") "
                                  "VALUES (?, ?, -1, 'M')"),
                   {group, name})
            .LastId;
    }
    // Deleting before inserting leaves exactly one row for the parameter, whether or not it was
    // set before, so a test can change a value halfway through.
    void SetConfig(const QString& param, const QString& value) {
        TRawSql(*Dm).Write(QStringLiteral("DELETE FROM \"config\" WHERE \"PARAM\" = ?"), {param});
        TRawSql(*Dm).Write(QStringLiteral("INSERT INTO \"config\" (\"PARAM\", \"VALUE\") VALUES (?, ?)"),
                           {param, value});
    }
    // For queries that return at least one row, such as SELECT COUNT(*): front() on an empty
    // result would be undefined.
    int Count(const QString& sql, const std::vector<QVariant>& values = {}) {
        return TRawSql(*Dm).Select(sql, values).front().value(0).toInt();
    }
    // The INFO1 text of the current session, or an empty string when that session has no row.
    QString SessionInfo1() {
        const auto rows = TRawSql(*Dm).Select(
            QStringLiteral("SELECT \"INFO1\" FROM \"SESSIONS\" WHERE \"ID_SESSION\" = ?"), {Dm->SessionId()});
        return rows.empty() ? QString() : rows.front().value(0).toString();
    }
    static QStringList Entries(const TLogonForm& form) {
        QStringList names;
        for (int i = 0; i < form.StudentsBox1->count(); ++i)
            names << form.StudentsBox1->itemText(i);
        return names;
    }
    // Waits until the script has run and no modal window is left.
    static bool Finish(const TModalScript& script) {
        // Waiting processes events, which is what lets the script's timer tick. The second
        // condition covers a last window that is still closing after its step was taken. Gives
        // false after ten seconds.
        return QTest::qWaitFor([&] { return script.Done() && !QApplication::activeModalWidget(); }, 10000);
    }

    QTemporaryDir Dir;
    std::unique_ptr<TPrgReg> Settings;
    std::optional<TBuiltInterface> Interface;
    TPageContext Context;
    std::unique_ptr<TDM> Dm;
    int QuitRequests = 0;
};

// Sends the move straight to the button, so the real mouse pointer plays no part. sendEvent
// returns after the event has been handled, so the effect can be checked on the next line.
void Hover(QWidget* button) {
    QMouseEvent move(QEvent::MouseMove, QPointF(75, 19), button->mapToGlobal(QPointF(75, 19)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(button, &move);
}

void Leave(QWidget* button) {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Main menu

TEST_F(MenuTest, SwitchesEnableAButtonOnlyForExactlyTrueAndAreReadOnEveryShow) {
    OpenDatabase();
    // The values differ from "true" in one way each: capitals here and in site_enabled, a leading
    // blank in results_enabled. Only games_enabled has the exact word.
    SetConfig(QStringLiteral("course_enabled"), QStringLiteral("True"));
    SetConfig(QStringLiteral("exercises_enabled"), QStringLiteral("false"));
    SetConfig(QStringLiteral("games_enabled"), QStringLiteral("true"));
    SetConfig(QStringLiteral("results_enabled"), QStringLiteral(" true"));
    SetConfig(QStringLiteral("options_enabled"), QString(""));
    SetConfig(QStringLiteral("site_enabled"), QStringLiteral("TRUE"));
    // students_enabled and help_enabled are missing: they count as "true".

    TMainForm menu(Context);
    menu.show();
    // Indexed by button tag. Tag 2 is on through its exact "true", tags 5 and 6 because their
    // switches are missing, and tag 8 is off because of "TRUE". Tags 7 and 9 have no switch here
    // and stay on.
    const bool expected[TMainForm::kButtonCount] = {false, false, true, false, false,
                                                    true,  true,  true, false, true};
    for (int tag = 0; tag < TMainForm::kButtonCount; ++tag)
        EXPECT_EQ(menu.Button(tag)->isEnabled(), expected[tag])
            << menu.Button(tag)->objectName().toStdString();
    EXPECT_EQ(menu.Button(0)->State(), TTyButton::TButtonState::Disabled);

    SetConfig(QStringLiteral("course_enabled"), QStringLiteral("true"));
    SetConfig(QStringLiteral("help_enabled"), QStringLiteral("0"));
    // Changed switches take effect at the next show, so the menu has to be hidden and shown again
    // before the buttons are checked.
    menu.hide();
    menu.show();
    EXPECT_TRUE(menu.CourseBtn->isEnabled());
    EXPECT_FALSE(menu.HelpBtn->isEnabled());
    EXPECT_TRUE(menu.AboutBtn->isEnabled());
    EXPECT_TRUE(menu.CloseBtn->isEnabled());
    EXPECT_EQ(menu.HoverTag, -1);
}

TEST_F(MenuTest, HintSwitchesAtOnceBetweenButtonsAndFadesOutInTwentySixTicks) {
    OpenDatabase();
    TMainForm menu(Context);
    menu.show();
    for (int i = 0; i < TMainForm::kButtonCount; ++i)
        ASSERT_FALSE(menu.BitmapList[i].isNull()) << i;
    EXPECT_TRUE(menu.Image32->isHidden());
    EXPECT_EQ(menu.HintTimer.interval(), 100);

    Hover(menu.GamesBtn);
    EXPECT_EQ(menu.HoverTag, 2);
    EXPECT_FALSE(menu.Image32->isHidden());
    EXPECT_EQ(menu.Image32->Alpha(), 255);
    EXPECT_EQ(menu.Image32->Picture(), menu.BitmapList[2]);

    Leave(menu.GamesBtn);
    EXPECT_EQ(menu.HoverTag, -1);
    EXPECT_TRUE(menu.HintTimer.isActive());
    // The ticks are called directly instead of waiting 100 ms for each. One tick takes 10 off the
    // opacity: 255 - 3 * 10 = 225.
    for (int i = 0; i < 3; ++i)
        menu.HintTimerTimer();
    EXPECT_EQ(menu.Image32->Alpha(), 225);

    // Straight onto another button: its hint at full opacity, the fade stopped.
    Hover(menu.StudentsBtn);
    EXPECT_EQ(menu.HoverTag, 5);
    EXPECT_FALSE(menu.HintTimer.isActive());
    EXPECT_EQ(menu.Image32->Alpha(), 255);
    EXPECT_EQ(menu.Image32->Picture(), menu.BitmapList[5]);
    // Makes sure that the two hints really differ; otherwise the picture check above would pass
    // even if the hint had not changed.
    EXPECT_NE(menu.BitmapList[5], menu.BitmapList[2]);

    Leave(menu.StudentsBtn);
    int ticks = 0;
    // From 255, 25 ticks leave 5 and the 26th stops at 0, hides the hint and stops the timer. The
    // limit of 100 keeps the loop finite if the timer never stops.
    while (menu.HintTimer.isActive() && ticks < 100) {
        menu.HintTimerTimer();
        ++ticks;
    }
    EXPECT_EQ(ticks, 26);
    EXPECT_EQ(menu.Image32->Alpha(), 0);
    EXPECT_TRUE(menu.Image32->isHidden());
}

TEST_F(MenuTest, StartupLogonRunsOnceAtTheFirstPaint) {
    struct Case {
        const char* Name;
        bool ShowAtStartup;
        bool LastStudentDeleted;
        bool WindowExpected;
    };
    const Case cases[] = {
        {"automatic logon of the last student", false, false, false},
        {"last student deleted: the window after all", false, true, true},
        {"the window is asked for", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        OpenDatabase();
        // The cases share one program folder, so the students of the case before are still in the
        // database and have to go first.
        TRawSql(*Dm).Write(QStringLiteral("DELETE FROM \"student\""));
        const int ala = AddStudent(QStringLiteral("Ala"));
        const int ola = AddStudent(QStringLiteral("Ola"));
        PrgReg->Write(OptKeys::ShowLogonAtStartup, c.ShowAtStartup);
        // Ola is stored as the last student while the script picks Ala, so the student logged on
        // tells which way the log-on went.
        PrgReg->Write(OptKeys::LastID_STUDENT, ola);
        PrgReg->Write(OptKeys::LastID_GROUP, -1);
        if (c.LastStudentDeleted)
            TRawSql(*Dm).Write(QStringLiteral("DELETE FROM \"student\" WHERE \"ID_STUDENT\" = ?"), {ola});

        TModalScript script;
        if (c.WindowExpected)
            script.OnLogonForm([](TLogonForm* form) {
                // The first entry is Ala in both cases with a window: she is the only student left
                // in one and stands before Ola in the other.
                form->StudentsBox1->setCurrentIndex(0);
                form->EnterBtn1Click();
            });
        TMainForm menu(Context);
        menu.SetStartupLogonPending(true);
        menu.show();
        // The log-on does not run inside show() but later from the event loop, so the test waits
        // for a session; -1 means there is none.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Dm->SessionId() != -1; }, 10000));
        ASSERT_TRUE(Finish(script));
        EXPECT_EQ(Dm->LoggedStudent(), c.WindowExpected ? ala : ola);
        EXPECT_EQ(script.LogonFormsSeen, c.WindowExpected ? 1 : 0);
        EXPECT_TRUE(script.Unexpected.isEmpty()) << script.Unexpected.join("; ").toStdString();
        EXPECT_EQ(SessionInfo1(), Translate("menu"));
        EXPECT_EQ(QuitRequests, 0);

        // Later paints and shows never log on again.
        menu.hide();
        menu.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
        menu.repaint();
        // A log-on asked for by a paint runs from a zero timer; one queued after the paint runs
        // after it, so once this one has run, a wrong log-on would have shown its window.
        bool settled = false;
        QTimer::singleShot(0, &menu, [&] { settled = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return settled; }, 10000));
        EXPECT_EQ(script.LogonFormsSeen, c.WindowExpected ? 1 : 0);
        EXPECT_FALSE(menu.StartupLogonPending());
        EXPECT_TRUE(script.Unexpected.isEmpty());
        // The menu lives until the end of this round, longer than the data module destroyed on the
        // next line, so the stores are taken out of Context first. The type is spelled out because
        // it cannot be deduced from nullptr.
        Context.SetStores<TDM>(nullptr);
        Dm.reset();
        DM = nullptr;
    }
}

TEST_F(MenuTest, TheStudentsButtonLogsOnAnotherStudentAndTheCourseButtonNeedsNoPage) {
    OpenDatabase();
    const int ala = AddStudent(QStringLiteral("Ala"));
    AddStudent(QStringLiteral("Ola"));
    // Logged on without the window, so that the button has an open session to replace.
    ASSERT_EQ(Dm->Logon(-1, ala), 0);
    TMainForm menu(Context);
    menu.show();
    TModalScript script;
    script.OnLogonForm([](TLogonForm* form) {
        form->StudentsBox1->setCurrentIndex(1);
        QTest::keyClick(form, Qt::Key_Return); // Enter presses OK
    });
    menu.StudentsBtnClick();
    ASSERT_TRUE(Finish(script));
    EXPECT_NE(Dm->LoggedStudent(), ala);
    // Two log-ons leave one session row, so the first student's session does not stay behind.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM \"SESSIONS\"")), 1);
    EXPECT_EQ(SessionInfo1(), Translate("menu"));
    EXPECT_EQ(QuitRequests, 0);
    menu.CourseBtnClick(); // the frame has no course pages yet: nothing happens
}

// ---------------------------------------------------------------------------------------------
// Students window

TEST_F(MenuTest, EmptyListAsksForANewStudentWhoIsAddedAndLoggedOn) {
    OpenDatabase();
    TLogonForm form(Context);
    form.show();
    EXPECT_EQ(form.size(), QSize(420, 320)); // the size of its background picture
    EXPECT_TRUE(Entries(form).isEmpty());
    EXPECT_TRUE(form.ShowAtStartupCheckBox->isChecked());
    EXPECT_TRUE(form.ShowAtStartupCheckBox->isEnabled());

    TModalScript script;
    script.Answer(QStringLiteral("OK"));
    // With nobody in the list, OK shows a message and leaves the window open instead of logging on
    // or quitting.
    form.EnterBtn1Click();
    ASSERT_TRUE(Finish(script));
    EXPECT_EQ(script.Messages, QStringList{Translate("MSG011")});
    EXPECT_EQ(QuitRequests, 0);
    EXPECT_TRUE(form.isVisible());

    form.NewStudentBtnClick();
    ASSERT_EQ(form.PageIndex(), 1);
    form.EnterBtn2Click(); // an empty name adds nothing
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM \"student\"")), 0);
    EXPECT_EQ(form.PageIndex(), 1);

    form.CancelBtnClick();
    EXPECT_EQ(form.PageIndex(), 0);
    // Changed before the log-on to check further down that a successful log-on stores the choice
    // in the settings.
    form.ShowAtStartupCheckBox->setChecked(false);
    form.NewStudentBtnClick();
    form.Edit1->setText(QStringLiteral(" ")); // a blank is a name
    // The second radio button is stored as "W" in the SEX column, which the row check below relies
    // on.
    form.RadioButton2->setChecked(true);
    form.EnterBtn2Click();
    ASSERT_TRUE(form.LoggedOn());
    EXPECT_FALSE(form.isVisible());
    const auto rows = TRawSql(*Dm).Select(
        QStringLiteral("SELECT \"ID_STUDENT\", \"ID_GROUP\", \"NAME\", \"SEX\", \"COURSE\" "
                       "FROM \"student\""));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value(1).toInt(), -1);
    EXPECT_EQ(rows[0].value(2).toString(), QStringLiteral(" "));
    EXPECT_EQ(rows[0].value(3).toString(), QStringLiteral("W"));
    EXPECT_EQ(rows[0].value(4).toInt(), -1);
    EXPECT_EQ(Dm->LoggedStudent(), rows[0].value(0).toInt());
    EXPECT_FALSE(PrgReg->Read(OptKeys::ShowLogonAtStartup));
    // Adding the student and logging on must not leave a transaction open behind them.
    EXPECT_FALSE(Dm->InTransaction());
    EXPECT_EQ(QuitRequests, 0);
}

TEST_F(MenuTest, NameLimitCountsCharactersNeverHalfAPair) {
    OpenDatabase();
    TLogonForm form(Context);
    form.show();
    form.NewStudentBtnClick();
    ASSERT_EQ(form.PageIndex(), 1);
    const QString clef = QString::fromUcs4(U"\U0001D11E");         // one character, two UTF-16 units
    // A limit of 45 UTF-16 units would cut this name, which has 43 + 2 * 2 = 47 units but only 43
    // + 2 = 45 characters.
    const QString name = QString(43, QChar(0x0142)) + clef + clef; // 45 characters, 47 units
    form.Edit1->setText(name);
    EXPECT_EQ(form.Edit1->text(), name) << "45 characters fit, whatever their width in units";
    form.Edit1->end(false);
    QTest::keyClick(form.Edit1, Qt::Key_Z); // a 46th character is refused
    EXPECT_EQ(form.Edit1->text(), name);
    // 44 letters and the clef make 45 characters in 46 units, so "b" is the 46th character and is
    // dropped. Cutting at 45 units would leave half of the clef's surrogate pair.
    form.Edit1->setText(QString(44, QChar('a')) + clef + QStringLiteral("b"));
    EXPECT_EQ(form.Edit1->text(), QString(44, QChar('a')) + clef) << "the pair is kept whole";

    // The check above replaced the text, so the full name is set again to see that it is stored
    // and read back uncut.
    form.Edit1->setText(name);
    form.EnterBtn2Click();
    ASSERT_TRUE(form.LoggedOn());
    const auto rows = TRawSql(*Dm).Select(QStringLiteral("SELECT \"NAME\" FROM \"student\""));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value(0).toString(), name);
}

TEST_F(MenuTest, DeletingKeepsTheLastStudentAndAsksFirst) {
    OpenDatabase();
    SetConfig(QStringLiteral("allow_edit"), QStringLiteral("0")); // ignored by a single workstation
    const int ala = AddStudent(QStringLiteral("Ala"));
    TLogonForm form(Context);
    form.show();

    TModalScript script;
    script.Answer(QStringLiteral("OK"));
    // Ala is the only student, so the deletion is refused with MSG004 and no question is asked.
    form.DeleteStudentBtnClick();
    ASSERT_TRUE(Finish(script));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM \"student\"")), 1);

    const int ola = AddStudent(QStringLiteral("Ola"));
    const int ela = AddStudent(QStringLiteral("Ela"));
    // The two students were added after the window had filled its list, so it has to be filled
    // again to show them.
    form.FillList();
    EXPECT_EQ(Entries(form), (QStringList{"Ala", "Ola", "Ela"}));
    form.StudentsBox1->setCurrentIndex(1);
    // Another workstation deletes Ala while the list still shows her: the chosen entry is still
    // the one deleted, not whoever is second now.
    TRawSql(*Dm).Write(QStringLiteral("DELETE FROM \"student\" WHERE \"ID_STUDENT\" = ?"), {ala});
    // One answer for each of the two calls below. After "No" Ola is still in the list and still
    // chosen, so the second call asks about her again and "Yes" deletes her.
    script.Answer(QStringLiteral("No")).Answer(QStringLiteral("Yes"));
    form.DeleteStudentBtnClick();
    form.DeleteStudentBtnClick();
    ASSERT_TRUE(Finish(script));
    EXPECT_EQ(script.Messages, (QStringList{Translate("MSG004"), Translate("MSG005"), Translate("MSG005")}));
    // Ala has gone too, although only Ola was deleted here: the list is read again from the
    // database after a deletion.
    EXPECT_EQ(Entries(form), QStringList{"Ela"});
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM \"student\" WHERE \"ID_STUDENT\" = ?"), {ola}), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM \"student\" WHERE \"ID_STUDENT\" = ?"), {ela}), 1);
    EXPECT_TRUE(script.Unexpected.isEmpty()) << script.Unexpected.join("; ").toStdString();
    EXPECT_EQ(form.StudentsBox1->currentIndex(), 0);

    // The new student button is not refused either.
    form.NewStudentBtnClick();
    EXPECT_EQ(form.PageIndex(), 1);
}

TEST_F(MenuTest, ClosingWithoutALogonEndsTheProgramButNotAfterOne) {
    OpenDatabase();
    const int ala = AddStudent(QStringLiteral("Ala"));
    {
        TLogonForm form(Context);
        form.show();
        form.close();
        EXPECT_EQ(QuitRequests, 1);
    }
    {
        TLogonForm form(Context);
        form.show();
        // Esc counts as closing the window, so it asks to quit just like close() in the block
        // above.
        QTest::keyClick(&form, Qt::Key_Escape);
        EXPECT_EQ(QuitRequests, 2);
    }
    TLogonForm form(Context);
    form.show();
    form.EnterBtn1Click();
    EXPECT_TRUE(form.LoggedOn());
    EXPECT_EQ(Dm->LoggedStudent(), ala);
    // Once a student is logged on, closing asks for nothing, so the count stays at the 2 from the
    // blocks above.
    form.close();
    EXPECT_EQ(QuitRequests, 2);
}

TEST_F(MenuTest, AFailedLogonKeepsTheWindowAndAbortEndsTheProgram) {
    OpenDatabase();
    AddStudent(QStringLiteral("Ala"));
    const int ola = AddStudent(QStringLiteral("Ola"));
    TLogonForm form(Context);
    form.show();
    form.StudentsBox1->setCurrentIndex(1);
    // Another workstation deletes Ola while the list shows her.
    TRawSql(*Dm).Write(QStringLiteral("DELETE FROM \"student\" WHERE \"ID_STUDENT\" = ?"), {ola});

    TModalScript script;
    // The same failure is answered in both ways: OK returns to the window for another try, Abort
    // asks to quit.
    script.Answer(QStringLiteral("OK")).Answer(QStringLiteral("Abort"));
    form.EnterBtn1Click();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(QuitRequests, 0);
    form.EnterBtn1Click();
    ASSERT_TRUE(Finish(script));
    EXPECT_EQ(script.Messages, (QStringList{Translate("MSG008"), Translate("MSG008")}));
    EXPECT_EQ(QuitRequests, 1);
    EXPECT_FALSE(form.LoggedOn());
    EXPECT_EQ(Dm->SessionId(), -1);
}

TEST_F(MenuTest, SharedDatabaseListsItsGroupAndObeysAllowEdit) {
    OpenDatabase();
    const int first = AddGroup(QStringLiteral("1a"));
    const int second = AddGroup(QStringLiteral("2b"));
    AddStudent(QStringLiteral("Ala"), first);
    AddStudent(QStringLiteral("Ola"), second);
    AddStudent(QStringLiteral("Ela"), second);
    SetConfig(QStringLiteral("id_group"), QString::number(second));
    SetConfig(QStringLiteral("allow_edit"), QStringLiteral("0"));
    PrgReg->Write(OptKeys::ShowLogonAtStartup, false);
    // The groups, students and switches were written in local mode. The data module is closed and
    // the same database opened as shared, where id_group and allow_edit take effect.
    Dm.reset();
    OpenDatabase(true);

    TLogonForm form(Context);
    form.show();
    EXPECT_EQ(Entries(form), (QStringList{"Ola", "Ela"}));
    // The stored setting is false, yet a shared database shows the box ticked and locked.
    EXPECT_TRUE(form.ShowAtStartupCheckBox->isChecked());
    EXPECT_FALSE(form.ShowAtStartupCheckBox->isEnabled());

    TModalScript script;
    // Both buttons are refused while allow_edit is "0", each with its own message: MSG007 for a
    // new student, then MSG006 for deleting.
    script.Answer(QStringLiteral("OK")).Answer(QStringLiteral("OK"));
    form.NewStudentBtnClick();
    form.DeleteStudentBtnClick();
    ASSERT_TRUE(Finish(script));
    EXPECT_EQ(script.Messages, (QStringList{Translate("MSG007"), Translate("MSG006")}));
    EXPECT_EQ(form.PageIndex(), 0);

    // Editing allowed, but the configured group is gone: no new student.
    SetConfig(QStringLiteral("allow_edit"), QStringLiteral("1"));
    // The switches are changed while the window is open, and the next click already follows them.
    // No group with ID 999 was added, so the new student has nowhere to go.
    SetConfig(QStringLiteral("id_group"), QStringLiteral("999"));
    form.NewStudentBtnClick();
    ASSERT_EQ(form.PageIndex(), 1);
    form.Edit1->setText(QStringLiteral("Iza"));
    script.Answer(QStringLiteral("OK"));
    form.EnterBtn2Click();
    ASSERT_TRUE(Finish(script));
    // Messages keeps the texts from earlier in the test, so only the last one belongs to this
    // click.
    EXPECT_EQ(script.Messages.last(), Translate("MSG014"));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM \"student\"")), 3);
    EXPECT_EQ(QuitRequests, 0);

    SetConfig(QStringLiteral("id_group"), QString::number(second));
    // The refusal left the page and the typed name as they were, so once the group exists again
    // the same click succeeds and puts Iza in it.
    form.EnterBtn2Click();
    ASSERT_TRUE(form.LoggedOn());
    EXPECT_EQ(Dm->LoggedGroup(), second);
    EXPECT_EQ(
        Count(QStringLiteral("SELECT COUNT(*) FROM \"student\" WHERE \"NAME\" = 'Iza' AND \"ID_GROUP\" = ?"),
              {second}),
        1);
    EXPECT_TRUE(script.Unexpected.isEmpty()) << script.Unexpected.join("; ").toStdString();
}

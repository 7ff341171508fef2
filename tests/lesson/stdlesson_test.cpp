// The lesson window on a temporary database: real typing through key events to the end of a text,
// the clock with autopause, leaving with Escape, and exercises with nothing to type.
#include "common/Clock.h"
#include "common/OptionKeys.h"
#include "common/OptionsReg.h"
#include "common/ProgramFolder.h"
#include "common/UnfinishedWork.h"
#include "common/translations.h"
#include "lesson/KeybList.h"
#include "lesson/Keyboard.h"
#include "lesson/StdLesson.h"
#include "lesson/TypingTable.h"
#include "resources/ZLIBArchive.h"
#include "stats/results.h"
#include "stats/tempstat.h"
#include "store/DataModule.h"
#include "store/StoreFixture.h"
#include "support/FakeClock.h"
#include "support/FakeLockSleeper.h"
#include "support/RawSql.h"
#include "support/StudentDatabase.h"
#include "ui/PageContext.h"
#include "ui/TyButton.h"
#include "ui/TyCheckbox.h"
#include "ui/TyImage.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

class StdLessonTest : public ::testing::Test {
protected:
    void SetUp() override {
        QLocale::setDefault(QLocale::c());
        ASSERT_TRUE(Dir.isValid());
        SetProgramFolder(Dir.path());
        Db.Open(Dir.path(), QStringLiteral("Ala"), QStringLiteral("W"));
        ASSERT_TRUE(Db.LoggedOn);
        Context.SetStores(Db.Dm.get());
        Context.Settings = Db.Settings.get();

        TNavigator& hooks = Context.Navigator;
        hooks.ShowResults = [this](const TSaveOutcome*) { ++Results; };
        hooks.ShowReturnPage = [this] { ++Returns; };
        hooks.UpdateSession = [this](const QString& a, const QString& b, const QString& c) {
            Session = a + "|" + b + "|" + c;
        };
    }
    void TearDown() override {
        delete Form.data();
        Context = TPageContext();
        KeybList = nullptr;
        Db.Close();
        SetProgramFolder(QString());
        QLocale::setDefault(QLocale::system());
    }

    TStdLessonForm* MakeForm() {
        Form = new TStdLessonForm(Context);
        Form->show();
        Form->activateWindow();
        return Form.data();
    }
    QString WriteText(const char* name, const std::string& bytes) {
        const QString path = Dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qint64(bytes.size()));
        return path;
    }
    int Rows(const char* table) {
        return TRawSql(*Dm)
            .Select(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"ID_STUDENT\" = ?")
                        .arg(QLatin1String(table)),
                    {Student})
            .front()
            .value(0)
            .toInt();
    }
    // A key through the table's real key handling, the clock moved on first.
    void Key(int key, int afterMs = 200) {
        Fake.Advance(afterMs);
        QTest::keyClick(Form->Table, Qt::Key(key));
    }
    void Char(char c, int afterMs = 200) {
        Fake.Advance(afterMs);
        QTest::keyClick(Form->Table, c);
    }
    static void ProcessDeferredDeletes() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Closes every modal window that opens (notices), so the test never waits on one.
    struct TModalCloser {
        QTimer Timer;
        int Closed = 0;
        QString Text; // of the last message closed
        TModalCloser() {
            Timer.setInterval(20);
            QObject::connect(&Timer, &QTimer::timeout, [this] {
                if (QWidget* w = QApplication::activeModalWidget()) {
                    ++Closed;
                    if (auto* label = w->findChild<QLabel*>(QStringLiteral("Message")))
                        Text = label->text();
                    w->close();
                }
            });
            Timer.start();
        }
    };

    QTemporaryDir Dir;
    TStudentDatabase Db;
    std::unique_ptr<TDM>& Dm = Db.Dm;
    int& Student = Db.Student;
    // The program clock for the whole test: it moves only when the test moves it.
    TFakeClock Fake{QDateTime(QDate(2026, 1, 5), QTime(9, 0)), 100000};
    TClockOverride UseFake{Fake};
    int Results = 0;
    int Returns = 0;
    QString Session;
    TPageContext Context;
    QPointer<TStdLessonForm> Form;
};

} // namespace

TEST_F(StdLessonTest, TypedTextIsSavedAndResultsShownOnce) {
    // The program folder's real keyboard layouts, so the highlight follows the text.
    const QString programDir = qEnvironmentVariable("TYPORIA_PROGRAM_DIR");
    TKeybList layouts(programDir + QStringLiteral("/keyboards.zlb"));
    ASSERT_GT(layouts.Count(), 0);
    KeybList = &layouts;

    // The shipped pictures and texts, for a look at the page.
    TZLBArchive ui;
    ui.OpenFile(programDir + QStringLiteral("/interface.zlb"));
    Context.Archive = &ui;
    TTranslations messages;
    messages.LoadFromStream(ui.Extract("messages.txt"));
    Translations = &messages;
    struct TRestore {
        TPageContext& Context;
        ~TRestore() {
            Context.Archive = nullptr;
            Translations = nullptr;
        }
    } restore{Context};

    const QString path = WriteText("l_01.txt", "#title=Pierwsza\r\nab\r\ncd\r\n");
    TStdLessonForm* form = MakeForm();
    ASSERT_TRUE(form->StartStandardExercise(path, "Lekcja 1", "\xe6wiczenie 1"));
    EXPECT_EQ(Session, QStringLiteral("Lekcja 1|ćwiczenie 1|"));
    ASSERT_NE(form->Stats(), nullptr);
    EXPECT_EQ(form->Stats()->Parameters, "Lekcja 1");
    EXPECT_EQ(form->Stats()->FileName, "l_01.txt");
    EXPECT_EQ(form->Stats()->Description, "\xe6wiczenie 1");
    EXPECT_EQ(form->RunState(), TRunState::Running); // the load notice started the clock
    EXPECT_TRUE(form->Timer1->isActive());
    ASSERT_NE(form->Keyboard->Current(), nullptr);
    EXPECT_EQ(form->Keyboard->Current()->Char, 'a');

    Char('a', 700); // the first interval runs from the load
    ASSERT_EQ(form->Stats()->Items.size(), 1u);
    EXPECT_EQ(form->Stats()->Items[0].Interval, 700);
    EXPECT_EQ(form->Keyboard->Current()->Char, 'b');
    Char('x');              // wrong: 'b' expected
    Key(Qt::Key_Backspace); // no record, no sound, the count drops
    EXPECT_EQ(form->Stats()->Items.size(), 2u);
    EXPECT_EQ(form->Table->KeyCount(), 1);
    Char('b');
    Key(Qt::Key_Return);
    Char('c');
    Char('d');
    const auto& items = form->Stats()->Items;
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[1].Key, 'b');
    EXPECT_EQ(items[1].WrongChar, 'x');
    EXPECT_EQ(items[3].Key, 13);
    EXPECT_EQ(items[2].Interval, 400); // the Backspace carries no record; its time belongs to the next key
    // Sounds asked for: key for right keys, Enter for the line end, error for the wrong one.
    EXPECT_EQ(form->SoundRequests()[3], 4);
    EXPECT_EQ(form->SoundRequests()[2], 1);
    EXPECT_EQ(form->SoundRequests()[1], 1);
    EXPECT_EQ(Results, 0);
    EXPECT_EQ(form->MetronomLabel->text(), QStringLiteral("120/min"));
    if (const QByteArray dir = qgetenv("TYPORIA_SHOT_DIR"); !dir.isEmpty())
        form->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/stdlesson.png"));

    Key(Qt::Key_Return); // the last line end completes the text
    EXPECT_EQ(Results, 1);
    EXPECT_EQ(Returns, 0);
    EXPECT_EQ(form->Stats(), nullptr);
    EXPECT_FALSE(form->isVisible());
    ASSERT_FALSE(Form.isNull()); // destroyed only after the key handling has returned
    ProcessDeferredDeletes();
    EXPECT_TRUE(Form.isNull());

    EXPECT_EQ(Rows("practice"), 1);
    EXPECT_EQ(Rows("results"), 1);
    const TRecord& p = TRawSql{*Dm}.Practice().Current();
    EXPECT_EQ(p.AsString("FILENAME"), "l_01.txt");
    EXPECT_EQ(p.AsInteger("ID_LESSON"), 1);
    EXPECT_EQ(p.AsInteger("COUNT"), 5); // the first keystroke is never counted
    EXPECT_DOUBLE_EQ(p.AsFloat("ERRORS"), 1);
    // The metronome settings are kept for the next lesson.
    EXPECT_EQ(PrgReg->Read(OptKeys::MetronomSpeed), 120);
}

// A file name with a character the code page lacks keeps its other characters and a "?" in the
// practice row; it was once saved empty.
TEST_F(StdLessonTest, AFileNameWithACharacterCp1250LacksIsSavedWithAStandIn) {
    const QString path = Dir.filePath(QString::fromUtf8("naïve łąka.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("ab\r\n");
    file.close();
    for (const bool standard : {true, false}) {
        SCOPED_TRACE(standard);
        TStdLessonForm* form = MakeForm();
        ASSERT_TRUE(standard ? form->StartStandardExercise(path, "c", "i")
                             : form->StartTextExercise(path, "c", "i"));
        ASSERT_NE(form->Stats(), nullptr);
        EXPECT_EQ(form->Stats()->FileName, "na?ve \xB3\xB9ka.txt");
        if (!standard) {
            Char('a');
            Char('b');
            Key(Qt::Key_Return);
            ASSERT_EQ(Rows("practice"), 1);
            EXPECT_EQ(TRawSql{*Dm}.Practice().Current().AsText("FILENAME"),
                      QString::fromUtf8("na?ve łąka.txt"));
        }
        delete Form.data();
    }
}

TEST_F(StdLessonTest, KeyboardHighlightFollowsBackspaceAndLightsTab) {
    TKeybList layouts(qEnvironmentVariable("TYPORIA_PROGRAM_DIR") + QStringLiteral("/keyboards.zlb"));
    ASSERT_GT(layouts.Count(), 0);
    KeybList = &layouts;
    const QString path = WriteText("t.txt", "ab\r\nc\td\r\n");
    TStdLessonForm* form = MakeForm();
    ASSERT_TRUE(form->StartTextExercise(path, "c", "i"));
    // Each key, then the character lit on the keyboard (182: the Enter key at a line end).
    const struct {
        int Key;
        unsigned char Lit;
    } steps[] = {
        {'a', 'b'},
        {'x', 182}, // a wrong key still moves on
        {Qt::Key_Backspace, 'b'},
        {Qt::Key_Backspace, 'a'}, // back over both
        {'a', 'b'},
        {'b', 182},
        {Qt::Key_Return, 'c'},
        {Qt::Key_Backspace, 182}, // back to the end of the line above
        {Qt::Key_Return, 'c'},
        {'c', '\t'}, // a tab lights the Tab key
        {Qt::Key_Tab, 'd'},
        {Qt::Key_Backspace, '\t'},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Key);
        if (step.Key < 0x100)
            Char(char(step.Key));
        else
            Key(step.Key);
        ASSERT_NE(form->Keyboard->Current(), nullptr);
        EXPECT_EQ(form->Keyboard->Current()->Char, step.Lit);
        EXPECT_EQ(form->Table->NextChar(), step.Lit);
        if (step.Lit == '\t' || step.Lit == 182) {
            const int key = form->Keyboard->Current()->Key1;
            ASSERT_GE(key, 0);
            EXPECT_EQ(form->Keyboard->Layout().Keys[size_t(key)].KeyName, step.Lit == '\t' ? "Tb" : "En");
        }
    }
}

TEST_F(StdLessonTest, AutopauseStopsTheClockAndAKeyResumesIt) {
    const QString path = WriteText("t.txt", "abcdef\r\n");
    TStdLessonForm* form = MakeForm();
    ASSERT_TRUE(form->StartTextExercise(path, "Teksty", "Pierwszy"));
    EXPECT_EQ(form->Stats()->Parameters, "Pierwszy");
    EXPECT_EQ(form->Stats()->Description, "Teksty");
    Char('a', 1000);

    Fake.Advance(5000); // exactly the autopause: still running
    form->Timer1Timer();
    EXPECT_EQ(form->RunState(), TRunState::Running);
    EXPECT_FALSE(form->BtsPauseCheckBox->Checked());
    EXPECT_EQ(form->TimeLabel->text(), QStringLiteral("00:00:06"));

    Fake.Advance(1000); // the tick after it: paused, the waiting seconds counted
    form->Timer1Timer();
    EXPECT_EQ(form->RunState(), TRunState::Paused);
    EXPECT_TRUE(form->BtsPauseCheckBox->Checked());
    EXPECT_FALSE(form->Timer1->isActive());
    EXPECT_EQ(form->TimeLabel->text(), QStringLiteral("00:00:07"));

    Fake.Advance(60000);
    form->RefreshCounters();
    EXPECT_EQ(form->TimeLabel->text(), QStringLiteral("00:00:07"));

    Char('x', 0); // a wrong key resumes; it keeps the time from 'a' to the start of the pause
    EXPECT_EQ(form->RunState(), TRunState::Running);
    EXPECT_TRUE(form->Timer1->isActive());
    EXPECT_FALSE(form->BtsPauseCheckBox->Checked());
    ASSERT_EQ(form->Stats()->Items.size(), 2u);
    EXPECT_EQ(form->Stats()->Items.back().Interval, 6000);
    EXPECT_EQ(form->Stats()->Items.back().WrongChar, 'x');
    // So the figures count the error the live counter showed.
    EXPECT_DOUBLE_EQ(ComputeKeyStats(form->Stats()->Items)[0].Errors, 1);
    form->RefreshCounters();
    EXPECT_EQ(form->Label1->text(), QStringLiteral("1"));
    Char('b', 300); // the next key runs from the resume
    EXPECT_EQ(form->Stats()->Items.back().Interval, 300);
    Fake.Advance(1700);
    form->RefreshCounters();
    EXPECT_EQ(form->TimeLabel->text(), QStringLiteral("00:00:09"));

    // The pause button pauses and resumes the same way, and so do the Pause and F10 keys pressed in
    // the table, which types nothing for them.
    form->BtsPauseCheckBoxClick();
    EXPECT_EQ(form->RunState(), TRunState::Paused);
    form->BtsPauseCheckBoxClick();
    EXPECT_EQ(form->RunState(), TRunState::Running);
    for (int key : {int(Qt::Key_Pause), int(Qt::Key_F10)}) {
        Key(key, 0);
        EXPECT_EQ(form->RunState(), TRunState::Paused) << key;
        EXPECT_TRUE(form->BtsPauseCheckBox->Checked());
        Key(key, 0);
        EXPECT_EQ(form->RunState(), TRunState::Running) << key;
    }
    EXPECT_EQ(form->Stats()->Items.size(), 3u);
}

TEST_F(StdLessonTest, TipsOnlyForATextWithAnInstructionPage) {
    TModalCloser closer; // the instruction shown at the start
    const struct {
        const char* Text;
        bool Tips;
    } cases[] = {{"abc\r\n", false}, {"#inst=help\\none.htm\r\nabc\r\n", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        TStdLessonForm* form = MakeForm();
        ASSERT_TRUE(form->StartTextExercise(WriteText("t.txt", c.Text), "c", "i"));
        EXPECT_EQ(form->BtsTips->isEnabled(), c.Tips);
        delete form;
    }
}

TEST_F(StdLessonTest, SaveWaitsForAnotherWorkstationOrShowsTheFiguresUnsaved) {
    // The real results page and a course that counts finished exercises.
    QPointer<TResultsForm> results;
    int courseSteps = 0;
    TNavigator& hooks = Context.Navigator;
    hooks.ShowResults = [&](const TSaveOutcome* outcome) {
        delete results.data();
        results = new TResultsForm(Context);
        if (outcome)
            results->SetNextOutcome(*outcome);
        results->show();
    };
    hooks.ExerciseFinished = [&] { ++courseSteps; };
    struct TCleanup {
        QPointer<TResultsForm>& Page;
        ~TCleanup() { delete Page.data(); }
    } cleanup{results};
    const QString path = WriteText("t.txt", "abc\r\n");

    struct TCase {
        const char* Name;
        const char* Lock;
        int PeerHoldsS;
        bool Saved;
    };
    // The save's pauses pass at once; the peer's lock is real and goes when the pauses reach the
    // moment it lets go.
    TFakeLockSleeper sleeper;
    for (const TCase& c :
         {TCase{"lock held 3 s: saved after waiting", "hold-until-told", 3, true},
          TCase{"readers stopped 3 s: the reads wait too", "hold-exclusive-until-told", 3, true},
          TCase{"lock held 15 s: not saved", "hold-until-told", 15, false}}) {
        SCOPED_TRACE(c.Name);
        const int practicesBefore = Rows("practice");
        const int stepsBefore = courseSteps;
        const int rowsBefore = Rows("statcalc") + Rows("netstat") + Rows("results");
        TStdLessonForm* form = MakeForm();
        ASSERT_TRUE(form->StartTextExercise(path, "Teksty", "Trzy litery"));
        Char('a', 300);
        Char('x', 300); // one error, in place of 'b'
        Char('c', 300);

        TPeer peer(Dir.path(), {QString::fromLatin1(c.Lock)});
        ASSERT_EQ(peer.ReadLine(), QStringLiteral("ready"));
        sleeper.Reset();
        bool released = false;
        sleeper.At(c.PeerHoldsS * 1000, [&] { released = peer.Release(); });
        // The page tells the student it is saving while it waits, and stays painted.
        bool noteSeen = false, heldAgainstQuitting = false;
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            if (form->SavingLabel->isVisible())
                noteSeen = true;
            if (WorkUnfinished())
                heldAgainstQuitting = true; // a termination signal now would wait for the save
        });
        probe.start(0);                       // runs whenever the page lets events through
        Key(Qt::Key_Return);                  // completes the text: the save meets the peer's lock
        const int64_t ms = sleeper.SleptMs(); // how long the save waited
        probe.stop();
        EXPECT_EQ(released, c.Saved) << "saved only once the peer had let go";
        EXPECT_TRUE(noteSeen);
        EXPECT_TRUE(heldAgainstQuitting);
        EXPECT_FALSE(WorkUnfinished());
        ProcessDeferredDeletes();

        ASSERT_FALSE(results.isNull());
        EXPECT_EQ(results->Label12->text(), QStringLiteral("1")) << "this exercise's own error count";
        EXPECT_FALSE(results->Label6->text().isEmpty());
        EXPECT_FALSE(results->Memo1->toPlainText().isEmpty());
        if (c.Saved) {
            EXPECT_GE(ms, 2000);
            EXPECT_EQ(Rows("practice"), practicesBefore + 1);
            EXPECT_GT(Rows("statcalc") + Rows("netstat") + Rows("results"), rowsBefore);
            EXPECT_TRUE(results->LabelNotSaved->isHidden());
            EXPECT_EQ(courseSteps, stepsBefore + 1);
        } else {
            EXPECT_GE(ms, 9500);
            EXPECT_LT(ms, 14000) << "gave up after about 10 s, before the peer let go";
            EXPECT_EQ(Rows("practice"), practicesBefore);
            EXPECT_EQ(Rows("statcalc") + Rows("netstat") + Rows("results"), rowsBefore) << "nothing written";
            EXPECT_FALSE(results->LabelNotSaved->isHidden());
            EXPECT_TRUE(
                results->LabelNotSaved->toolTip().startsWith(QStringLiteral("Wyniki tego ćwiczenia nie")))
                << results->LabelNotSaved->toolTip().toStdString();
            // It says how long the save waited: the one figure every statement waited.
            EXPECT_TRUE(results->LabelNotSaved->toolTip().contains(QStringLiteral("10 s")))
                << results->LabelNotSaved->toolTip().toStdString();
            EXPECT_EQ(courseSteps, stepsBefore) << "the course is not told about an unsaved exercise";
            EXPECT_FALSE(Dm->InTransaction());
        }
    }
}

TEST_F(StdLessonTest, CountersShowSpeedAndAccuracy) {
    const QString path = WriteText("t.txt", "abcdef\r\n");
    TStdLessonForm* form = MakeForm();
    ASSERT_TRUE(form->StartTextExercise(path, "c", "i"));
    form->RefreshCounters();
    EXPECT_EQ(form->Label3->text(), QStringLiteral("100.00"));
    EXPECT_EQ(form->Label2->text(), QStringLiteral("0.00"));
    form->Table->SetKeyCount(100);
    form->Table->SetErrorCount(3);
    Fake.Advance(30000);
    form->RefreshCounters();
    EXPECT_EQ(form->Label2->text(), QStringLiteral("200.00"));
    EXPECT_EQ(form->Label3->text(), QStringLiteral("97.00"));
    EXPECT_EQ(form->Label1->text(), QStringLiteral("3"));
    EXPECT_EQ(form->TimeLabel->text(), QStringLiteral("00:00:30"));
}

// The horizontal extent of the label's ink as rendered, or an empty pair when it draws nothing.
std::pair<int, int> InkColumns(QLabel* label) {
    const QImage image = label->grab().toImage();
    const QRgb background = image.pixel(image.width() - 1, 0) == image.pixel(0, 0) ? image.pixel(0, 0) : 0;
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) != background) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

TEST_F(StdLessonTest, CountersFitTheirWidestFiguresAtEveryLessonFontSize) {
    const QString path = WriteText("t.txt", "abcdef\r\n");
    struct TFigures {
        int Keys, Errors;
        const char* Speed;
        const char* Accuracy;
    };
    // 999,999 keys in 100 minutes: 9,999.99 a minute.
    const TFigures figures[] = {{999999, 99999, "9999.99", "90.00"}, {999999, 0, "9999.99", "100.00"}};
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::Polish, QLocale::Poland),
                                  QLocale(QLocale::English, QLocale::UnitedStates)}) {
        QLocale::setDefault(locale);
        for (int size = 8; size <= 24; ++size) {
            PrgReg->Write(OptKeys::LessonFontSize, size);
            TStdLessonForm* form = MakeForm();
            ASSERT_TRUE(form->StartTextExercise(path, "c", "i"));
            for (const TFigures& f : figures) {
                SCOPED_TRACE((locale.name() + QStringLiteral(" size %1 errors %2").arg(size).arg(f.Errors))
                                 .toStdString());
                form->Table->SetKeyCount(f.Keys);
                form->Table->SetErrorCount(f.Errors);
                Fake.SetMonotonicMs(form->StartTick() + 6000000);
                form->RefreshCounters();
                // The program's form whatever the default locale: "." and no thousands groups,
                // as on the results page.
                EXPECT_EQ(form->Label2->text(), QString::fromLatin1(f.Speed));
                EXPECT_EQ(form->Label3->text(), QString::fromLatin1(f.Accuracy));
                EXPECT_EQ(form->Label1->text(), QString::number(f.Errors));
                EXPECT_EQ(form->TimeLabel->text(), QStringLiteral("01:40:00"));
                for (QLabel* value : {form->Label1, form->Label2, form->Label3, form->TimeLabel}) {
                    SCOPED_TRACE(value->objectName().toStdString() + " " + value->text().toStdString());
                    const int advance = QFontMetrics(value->font()).horizontalAdvance(value->text());
                    EXPECT_LE(advance, value->contentsRect().width());
                    // Drawn right-aligned, the first figure must not touch the left edge.
                    const auto [first, last] = InkColumns(value);
                    EXPECT_GT(first, 0);
                    EXPECT_LT(last, value->width());
                    // Nothing else on the page covers or is covered by it.
                    for (QWidget* other :
                         form->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
                        if (other == value || other == form->Background || !other->isVisible())
                            continue;
                        EXPECT_FALSE(other->geometry().intersects(value->geometry()))
                            << other->objectName().toStdString();
                    }
                }
            }
            if (const QByteArray dir = qgetenv("TYPORIA_SHOT_DIR"); !dir.isEmpty() && size == 24)
                form->grab().save(QString::fromLocal8Bit(dir) + "/counters_" + locale.name() + ".png");
            delete form;
        }
    }
}

TEST_F(StdLessonTest, EscapeLeavesWithoutSaving) {
    const QString path = WriteText("t.txt", "abc\r\n");
    TStdLessonForm* form = MakeForm();
    ASSERT_TRUE(form->StartTextExercise(path, "c", "i"));
    Char('a');
    Char('b');
    Key(Qt::Key_Escape); // the table leaves it to the page
    EXPECT_EQ(Returns, 1);
    EXPECT_EQ(Results, 0);
    EXPECT_EQ(form->Stats(), nullptr);
    EXPECT_FALSE(form->Timer1->isActive());
    ProcessDeferredDeletes();
    EXPECT_TRUE(Form.isNull());
    EXPECT_EQ(Rows("practice"), 0);
    EXPECT_EQ(Rows("results"), 0);
}

TEST_F(StdLessonTest, NothingToTypeNeverStarts) {
    const QString empty = WriteText("empty.txt", "#title=Nic\r\n");
    const QString binary = WriteText("binary.txt", std::string("\x7F"
                                                               "ELF\x02\x01\0\0",
                                                               8));
    // A file that cannot be taken says why (the message key names it here: no message table).
    const struct {
        const char* Name;
        std::function<bool(TStdLessonForm*)> Start;
        QString Says;
    } cases[] = {
        {"missing file",
         [&](TStdLessonForm* f) { return f->StartTextExercise(Dir.filePath("none.txt"), "c", "i"); },
         "FileNotFound: " + Dir.filePath("none.txt")},
        {"binary file", [&](TStdLessonForm* f) { return f->StartStandardExercise(binary, "c", "i"); },
         "FileNotText: " + binary},
        {"folder", [&](TStdLessonForm* f) { return f->StartTextExercise(Dir.path(), "c", "i"); },
         "FileNotRegular: " + Dir.path()},
        {"no path", [&](TStdLessonForm* f) { return f->StartStandardExercise(QString(), "c", "i"); },
         "LessonNoText"},
        {"markers only", [&](TStdLessonForm* f) { return f->StartTextExercise(empty, "c", "i"); },
         "LessonNoText"},
        {"no dictionary",
         [&](TStdLessonForm* f) { return f->StartWordExercise("ab", "", 20, "t", "d"); },
         {}},
        // Empty sets and no keyboard layout to take the letters from.
        {"no letters", [&](TStdLessonForm* f) { return f->StartLetterExercise("", "", 20, "t", "d"); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Returns = 0;
        TModalCloser closer;
        TStdLessonForm* form = MakeForm();
        EXPECT_FALSE(c.Start(form));
        EXPECT_EQ(closer.Closed, 1); // the student is told
        if (!c.Says.isEmpty()) {
            EXPECT_EQ(closer.Text, c.Says);
        }
        EXPECT_EQ(form->Stats(), nullptr);
        EXPECT_FALSE(form->Timer1->isActive());
        EXPECT_EQ(Returns, 1);
        Char('a'); // nothing to type: no record, no results
        EXPECT_EQ(Results, 0);
        ProcessDeferredDeletes();
        EXPECT_TRUE(Form.isNull());
    }
    EXPECT_EQ(Rows("practice"), 0);
}

TEST_F(StdLessonTest, LetterExerciseTakesEmptySetsFromTheKeyboard) {
    TKeybList layouts(qEnvironmentVariable("TYPORIA_PROGRAM_DIR") + QStringLiteral("/keyboards.zlb"));
    ASSERT_GT(layouts.Count(), 0);
    KeybList = &layouts;
    TStdLessonForm* form = MakeForm();
    ASSERT_TRUE(form->StartLetterExercise("", "", 40, "Litery", "opis"));
    EXPECT_EQ(form->Stats()->ExerciseType, 3);
    EXPECT_EQ(form->Stats()->Parameters, " "); // the sets as given
    EXPECT_EQ(form->Stats()->Description, "Litery");
    EXPECT_EQ(Session, QStringLiteral("Litery|opis|"));
    EXPECT_TRUE(form->Table->HasText());
    EXPECT_FALSE(form->BtsTips->isEnabled()); // no file, no instruction
    // Every generated character is on the keyboard.
    std::string layout;
    for (const TCharDef& c : form->Keyboard->Layout().CharMap)
        layout.push_back(char(c.Char));
    for (const std::string& line : form->Table->Logic().ExpectedLines())
        for (char ch : line)
            EXPECT_NE(layout.find(ch), std::string::npos) << int((unsigned char)ch);
}

TEST_F(StdLessonTest, MetronomeFollowsTheSliderAndTheStoredSpeed) {
    PrgReg->Write(OptKeys::MetronomSpeed, 400);
    PrgReg->Write(OptKeys::Metronom, true);
    const QString path = WriteText("t.txt", "abc\r\n");
    TStdLessonForm* form = MakeForm();
    ASSERT_TRUE(form->StartTextExercise(path, "c", "i"));
    EXPECT_EQ(form->MetronomSlider->value(), 300);
    EXPECT_EQ(form->Timer2->interval(), 200);
    EXPECT_TRUE(form->Timer2->isActive());
    form->MetronomSlider->setValue(120);
    EXPECT_EQ(form->Timer2->interval(), 500);
    EXPECT_EQ(form->MetronomLabel->text().isEmpty(), false);

    const int before = form->SoundRequests()[0];
    form->Timer2Timer();
    form->Timer2Timer();
    EXPECT_EQ(form->SoundRequests()[0], before + 2);

    form->BtsPauseCheckBoxClick(); // paused: no beat
    EXPECT_FALSE(form->Timer2->isActive());
    form->BtsPauseCheckBoxClick();
    EXPECT_TRUE(form->Timer2->isActive());
    form->MetronomCheckBox->setChecked(false);
    EXPECT_FALSE(form->Timer2->isActive());
    EXPECT_FALSE(form->MetronomSlider->isEnabled());
    form->BtsExitClick();
    EXPECT_EQ(PrgReg->Read(OptKeys::MetronomSpeed), 120);
    EXPECT_FALSE(PrgReg->Read(OptKeys::Metronom));
}

TEST(StdLessonInstruction, InstructionEntryIsFoundByName) {
    const struct {
        std::vector<std::string> Lines;
        const char* Page;
    } cases[] = {
        {{"#title=x", "#INST=help\\a.htm", "#htmlinst=b.htm"}, "help\\a.htm"},
        {{"#inst=", "#HtmlInst=lessons\\b.htm"}, "lessons\\b.htm"},
        {{"abc", "#inst"}, ""},
        {{}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InstructionPage(c.Lines), QString::fromLatin1(c.Page));
}

TEST(StdLessonSounds, SoundArchiveHoldsEveryWaveOfBothSets) {
    TZLBArchive archive;
    archive.OpenFile(qEnvironmentVariable("TYPORIA_PROGRAM_DIR") + QStringLiteral("/sounds.zlb"));
    for (int type : {1, 2})
        for (const std::string& name : TLessonWaves::MemberNames(type)) {
            SCOPED_TRACE(name);
            const std::string wav = archive.Extract(name);
            ASSERT_GT(wav.size(), 44u);
            EXPECT_EQ(wav.substr(0, 4), "RIFF");
            EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
        }
}

// Opening a lesson must not start the audio system: the waves are read, the players are made by
// the first sound played.
TEST(StdLessonSounds, AudioStartsAtTheFirstSoundPlayedNotAtLoading) {
    SetProgramFolder(qEnvironmentVariable("TYPORIA_PROGRAM_DIR"));
    {
        TLessonWaves waves;
        EXPECT_EQ(waves.Load(1), TLessonWaves::kCount);
        for (int i = 0; i < TLessonWaves::kCount; ++i)
            EXPECT_TRUE(waves.Loaded(i)) << i;
        EXPECT_FALSE(waves.Started());
        waves.Play(TLessonWaves::kCount); // no such sound
        EXPECT_FALSE(waves.Started());
        waves.Play(3);
        EXPECT_TRUE(waves.Started());
        // The audio output is the sound module's, loaded from beside the executable.
        QFile maps(QStringLiteral("/proc/self/maps"));
        ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
        EXPECT_TRUE(maps.readAll().contains("/libtyporia_sound.so"));
        waves.Play(3); // again at once: no wait, no second start
        EXPECT_TRUE(waves.Started());
        EXPECT_EQ(waves.Load(2), TLessonWaves::kCount); // another machine type: players made anew
        EXPECT_FALSE(waves.Started());
    }
    QTemporaryDir empty;
    SetProgramFolder(empty.path());
    TLessonWaves silent;
    EXPECT_EQ(silent.Load(1), 0);
    silent.Play(3);
    EXPECT_FALSE(silent.Loaded(3));
    EXPECT_FALSE(silent.Started());
    SetProgramFolder(QString());
}

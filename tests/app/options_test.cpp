// The options page on a temporary settings file, the built interface and keyboard archives and a
// real frame for the display modes; an exercise started afterwards shows that it obeys the page.
#include "app/options.h"
#include "app/panel.h"
#include "common/Language.h"
#include "common/OptionKeys.h"
#include "common/OptionsReg.h"
#include "common/ProgramFolder.h"
#include "common/translations.h"
#include "lesson/KeybList.h"
#include "lesson/Keyboard.h"
#include "lesson/StdLesson.h"
#include "lesson/TypingTable.h"
#include "resources/ArchiveLoaders.h"
#include "resources/ZLIBArchive.h"
#include "support/StudentDatabase.h"
#include "ui/MsgDialog.h"
#include "ui/TyCheckbox.h"
#include "ui/UiContext.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

namespace {

const QString kOptions = QStringLiteral("Options");

class OptionsFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        SetProgramFolder(Dir.path());
        Settings = std::make_unique<TPrgReg>(Dir.filePath(QStringLiteral("typoria.ini")));
        PrgReg = Settings.get();

        const QString programDir = qEnvironmentVariable("TYPORIA_PROGRAM_DIR");
        Layouts = std::make_unique<TKeybList>(programDir + QStringLiteral("/keyboards.zlb"));
        KeybList = Layouts.get();
        Archive.OpenFile(programDir + QStringLiteral("/interface.zlb"));
        SetInterfaceArchive(&Archive);
        Messages.LoadFromStream(Archive.Extract("messages.txt"));
        Translations = &Messages;

        Frame = std::make_unique<TPanelForm>();
        PanelForm = Frame.get();

        TUiHooks hooks;
        hooks.ShowMainMenu = [this] { ++MenusShown; };
        hooks.UpdateSession = [this](const QString& a, const QString& b, const QString& c) {
            Session = a + "|" + b + "|" + c;
        };
        SetUiHooks(hooks);

        // Every modal window that opens is answered by Answer (default: closed, which is Cancel).
        Modal.setInterval(20);
        QObject::connect(&Modal, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w)
                return;
            for (QLabel* label : w->findChildren<QLabel*>())
                DialogTexts << label->text();
            if (auto* form = qobject_cast<TMessageForm*>(w); form && AnswerOk)
                form->DefaultButton()->click();
            else
                w->close();
        });
        Modal.start();
    }
    void TearDown() override {
        delete Form.data();
        delete Lesson.data();
        SetUiHooks({});
        PanelForm = nullptr;
        Frame.reset();
        Translations = nullptr;
        language::SetCurrent(QString::fromLatin1(language::kPolish));
        SetInterfaceArchive(nullptr);
        KeybList = nullptr;
        PrgReg = nullptr;
        Db.Close();
        SetProgramFolder(QString());
    }

    TOptionsForm* Open() {
        Form = new TOptionsForm(*Settings);
        Form->show();
        return Form.data();
    }
    QString Stored(const char* key) const {
        return Settings->ReadString(kOptions, QString::fromLatin1(key), QStringLiteral("<missing>"));
    }
    // On the box or the round button itself: a click beside a short caption is no click.
    static void Click(QAbstractButton* button) {
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(8, button->height() / 2));
    }
    static void ProcessDeferredDeletes() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QTemporaryDir Dir;
    std::unique_ptr<TPrgReg> Settings;
    std::unique_ptr<TKeybList> Layouts;
    TZLBArchive Archive;
    TTranslations Messages;
    std::unique_ptr<TPanelForm> Frame;
    QPointer<TOptionsForm> Form;
    QPointer<TStdLessonForm> Lesson;
    TStudentDatabase Db;
    QTimer Modal;
    bool AnswerOk = false;
    QStringList DialogTexts;
    int MenusShown = 0;
    QString Session;
};

// Confirming the page without touching it writes every key: the stored values as they were, the
// missing ones with their defaults; a colour and a font the lists do not offer survive.
TEST_F(OptionsFormTest, OkWithoutChangesRewritesEveryKey) {
    Settings->Write(OptKeys::Keyboard, 2);
    Settings->Write(OptKeys::ScrollStyle, 3);
    Settings->Write(OptKeys::EndLineMode, 2);
    Settings->Write(OptKeys::BcgColor, 0x123456);
    Settings->WriteString(kOptions, QStringLiteral("LessonFont"), QStringLiteral("No Such Mono Font"));
    Settings->Write(OptKeys::LessonFontSize, 14);
    Settings->Write(OptKeys::SoundMachineType, 2);
    Settings->Write(OptKeys::WaitForCorrect, true);
    Settings->Write(OptKeys::SoundErrorOn, false);

    TOptionsForm* form = Open();
    EXPECT_EQ(Session, QStringLiteral("opcje||"));
    EXPECT_EQ(form->ComboBox1->count(), 3);
    EXPECT_EQ(form->ComboBox1->itemText(2), QStringLiteral("Polski (maszynistki)"));
    form->OkBtnClick();

    const struct {
        const char* Key;
        const char* Text;
    } expected[] = {
        {"Keyboard", "2"},
        {"KeybHints", "0"},
        {"BcgColor", "1193046"},
        {"TmpColor", "0"},
        {"CorColor", "8388608"},
        {"ErrColor", "255"},
        {"LessonFont", "No Such Mono Font"},
        {"LessonFontBold", "0"},
        {"LessonFontSize", "14"},
        {"ScrollStyle", "3"},
        {"EndLineMode", "2"},
        {"SoundOn", "1"},
        {"SoundKeyOn", "1"},
        {"SoundErrorOn", "0"},
        {"SoundMetronomOn", "1"},
        {"SoundMachineType", "2"},
        {"UseBackspace", "1"},
        {"WaitForCorrect", "1"},
    };
    for (const auto& e : expected)
        EXPECT_EQ(Stored(e.Key), QString::fromLatin1(e.Text)) << e.Key;
    EXPECT_EQ(MenusShown, 1);
    ProcessDeferredDeletes();
    EXPECT_TRUE(Form.isNull()) << "OK closes and destroys the page";
}

TEST_F(OptionsFormTest, CancelWritesNothing) {
    TOptionsForm* form = Open();
    Click(form->WaitCheckBox);
    form->RadioScrollLine->setChecked(true);
    form->CBBcgColor->setCurrentIndex(0);
    form->CancelBtnClick();
    EXPECT_FALSE(QFile::exists(Settings->FileName()));
    EXPECT_EQ(MenusShown, 1);
    ProcessDeferredDeletes();
    EXPECT_TRUE(Form.isNull());
}

// The store reads a "ScrollStyle" or "EndLineMode" outside 1 to 3 as its default, so the page
// shows the default choice (never an empty group) and OK stores it. A font size the lesson would
// not take shows (and is stored as) the default.
TEST_F(OptionsFormTest, OutOfRangeValues) {
    Settings->Write(OptKeys::ScrollStyle, 7);
    Settings->Write(OptKeys::EndLineMode, 0);
    Settings->Write(OptKeys::LessonFontSize, 30);
    TOptionsForm* form = Open();
    EXPECT_TRUE(form->RadioScrollPage->isChecked()); // default 2
    EXPECT_TRUE(form->RadioEndEnter->isChecked());   // default 1
    for (QRadioButton* r :
         {form->RadioScrollLine, form->RadioScrollFine, form->RadioEndSpace, form->RadioEndBoth})
        EXPECT_FALSE(r->isChecked()) << r->objectName().toStdString();
    form->OkBtnClick();
    EXPECT_EQ(Stored("ScrollStyle"), QString::number(OptKeys::ScrollStyle.Default));
    EXPECT_EQ(Stored("EndLineMode"), QString::number(OptKeys::EndLineMode.Default));
    EXPECT_EQ(Stored("LessonFontSize"), QStringLiteral("10"));
    const TTypingOptions read = ReadTypingOptions();
    EXPECT_EQ(read.ScrollStyle, OptKeys::ScrollStyle.Default);
    EXPECT_EQ(read.EndLineMode, OptKeys::EndLineMode.Default);
}

// Sounds off disables the key-click, error and metronome boxes; their values are still written.
// The typewriter choice needs sounds and key clicks both on.
TEST_F(OptionsFormTest, SoundSwitchesEnableTheirControlsAndAreAllWritten) {
    Settings->Write(OptKeys::SoundMetronomOn, false);
    TOptionsForm* form = Open();
    auto enabled = [form] {
        return std::vector<bool>{form->SoundKeyCheckBox->isEnabled(), form->SoundErrorCheckBox->isEnabled(),
                                 form->SoundMetronomCheckBox->isEnabled(),
                                 form->SoundOldMachineRadioButton->isEnabled(),
                                 form->SoundEMachineRadioButton->isEnabled()};
    };
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true, true, true, true}));
    Click(form->SoundKeyCheckBox);
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true, true, false, false}));
    Click(form->SoundKeyCheckBox);
    Click(form->SoundCheckBox);
    EXPECT_EQ(enabled(), (std::vector<bool>{false, false, false, false, false}));
    form->OkBtnClick();
    EXPECT_EQ(Stored("SoundOn"), QStringLiteral("0"));
    EXPECT_EQ(Stored("SoundKeyOn"), QStringLiteral("1"));
    EXPECT_EQ(Stored("SoundErrorOn"), QStringLiteral("1"));
    EXPECT_EQ(Stored("SoundMetronomOn"), QStringLiteral("0"));
    EXPECT_EQ(Stored("SoundMachineType"), QStringLiteral("1"));
}

TEST_F(OptionsFormTest, StoredSoundsOffOpenWithTheirControlsDisabled) {
    Settings->Write(OptKeys::SoundOn, false);
    Settings->Write(OptKeys::SoundMachineType, 5); // any value but 1 is the electronic typewriter
    TOptionsForm* form = Open();
    EXPECT_FALSE(form->SoundKeyCheckBox->isEnabled());
    EXPECT_FALSE(form->SoundEMachineRadioButton->isEnabled());
    EXPECT_TRUE(form->SoundEMachineRadioButton->isChecked());
}

// Cancelling the warning keeps the window mode and the choice shown follows the frame; confirming
// switches to full screen and back, and the switch needs no OK.
TEST_F(OptionsFormTest, FullScreenSwitchAsksFirst) {
    TOptionsForm* form = Open();
    form->TabClick(form->TyCheckbox3);
    ASSERT_FALSE(Frame->FullScreen());
    EXPECT_TRUE(form->RadioWindow->isChecked());

    Click(form->RadioDirectX);
    EXPECT_FALSE(Frame->FullScreen());
    EXPECT_TRUE(form->RadioWindow->isChecked());
    EXPECT_FALSE(form->RadioDirectX->isChecked());
    EXPECT_TRUE(DialogTexts.contains(Translate("MSG012"))) << DialogTexts.join('\n').toStdString();

    AnswerOk = true;
    DialogTexts.clear();
    Click(form->RadioDirectX);
    EXPECT_TRUE(Frame->FullScreen());
    EXPECT_TRUE(form->RadioDirectX->isChecked());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->ActivePage(), QStringLiteral("2")) << "the page comes back as it was";

    Click(form->RadioWindow);
    EXPECT_FALSE(Frame->FullScreen());
    EXPECT_TRUE(DialogTexts.contains(Translate("MSG013")));
    form->CancelBtnClick();
    EXPECT_FALSE(QFile::exists(Settings->FileName())) << "the display mode is not a setting";
}

// The tabs choose the page and its help; the preview shows the chosen layout plain or coloured.
TEST_F(OptionsFormTest, TabsHelpAndLayoutPreview) {
    TOptionsForm* form = Open();
    EXPECT_EQ(form->HelpPageName(), QStringLiteral("help\\help_options_0.htm"));
    form->TabClick(form->TyCheckbox2);
    EXPECT_EQ(form->ActivePage(), QStringLiteral("1"));
    EXPECT_FALSE(form->TyCheckbox1->Checked());
    EXPECT_TRUE(form->TyCheckbox2->Checked());
    EXPECT_EQ(form->HelpPageName(), QStringLiteral("help\\help_options_1.htm"));

    ASSERT_EQ(form->ComboBox1->currentIndex(), 0);
    EXPECT_FALSE(form->Preview->Picture().isNull());
    const QImage progPlain = form->Preview->Picture();
    form->ComboBox1->setCurrentIndex(2);
    form->ComboBox1Change();
    const QImage typistPlain = form->Preview->Picture();
    EXPECT_NE(typistPlain, progPlain);
    Click(form->CheckBoxColorKeyb);
    EXPECT_NE(form->Preview->Picture(), typistPlain);
    EXPECT_EQ(form->Preview->size(), form->Preview->Picture().size());
    form->OkBtnClick();
    EXPECT_EQ(Stored("Keyboard"), QStringLiteral("2"));
    EXPECT_EQ(Stored("KeybHints"), QStringLiteral("1"));
}

// A stored layout index the list does not have selects nothing and is written back as -1.
TEST_F(OptionsFormTest, LayoutIndexOutsideTheListSelectsNothing) {
    Settings->Write(OptKeys::Keyboard, 9);
    TOptionsForm* form = Open();
    EXPECT_EQ(form->ComboBox1->currentIndex(), -1);
    EXPECT_TRUE(form->Preview->Picture().isNull());
    form->OkBtnClick();
    EXPECT_EQ(Stored("Keyboard"), QStringLiteral("-1"));
}

TEST_F(OptionsFormTest, ColourAndFontListsKeepValuesTheyDoNotOffer) {
    TOptionsForm* form = Open();
    // The palette's entries carry their 0x00BBGGRR value.
    TOptionsForm::SelectColour(form->CBErrColor, 0x0000FF);
    EXPECT_EQ(form->CBErrColor->currentText(), QStringLiteral("czerwony"));
    const int count = form->CBErrColor->count();
    TOptionsForm::SelectColour(form->CBErrColor, 0x010203);
    EXPECT_EQ(form->CBErrColor->count(), count + 1);
    EXPECT_EQ(TOptionsForm::SelectedColour(form->CBErrColor, -1), 0x010203);

    // Only fixed-pitch faces are offered, each in its own face.
    for (int i = 0; i < form->FontComboBox2->count(); ++i) {
        const QString family = form->FontComboBox2->itemText(i);
        EXPECT_EQ(form->FontComboBox2->itemData(i, Qt::FontRole).value<QFont>().family(), family);
    }
    ASSERT_GT(form->FontComboBox2->findText(QStringLiteral("DejaVu Sans Mono")), -1);
    EXPECT_EQ(form->FontComboBox2->findText(QStringLiteral("DejaVu Sans")), -1);
}

// A settings file that cannot be written is reported on every OK (the store tells the first one,
// the page every later one) and the page stays open with the choices.
TEST_F(OptionsFormTest, AFailedWriteKeepsThePageOpen) {
    Settings = std::make_unique<TPrgReg>(Dir.filePath(QStringLiteral("no-such-folder/typoria.ini")));
    PrgReg = Settings.get();
    QStringList told;
    Settings->SetNotifier([&told](const QString& message) { told << message; });
    TOptionsForm* form = Open();
    Click(form->WaitCheckBox);
    form->OkBtnClick();
    EXPECT_EQ(told.size(), 1) << "the store tells the first failure";
    EXPECT_TRUE(DialogTexts.isEmpty()) << "and the page does not repeat it";
    form->OkBtnClick();
    EXPECT_EQ(told.size(), 1);
    EXPECT_TRUE(DialogTexts.contains(Settings->UnsavedMessage())) << "a second OK is answered by the page";
    EXPECT_EQ(MenusShown, 0);
    ProcessDeferredDeletes();
    ASSERT_FALSE(Form.isNull());
    EXPECT_TRUE(form->WaitCheckBox->isChecked());
}

// A settings file that could not be read (here a FIFO) is never overwritten; OK says so at once
// instead of silently keeping the page open.
TEST_F(OptionsFormTest, AnUnreadableSettingsFileIsKeptAndOkSaysSo) {
    const QString path = Dir.filePath(QStringLiteral("fifo.ini"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    Settings = std::make_unique<TPrgReg>(path);
    PrgReg = Settings.get();
    QStringList told;
    Settings->SetNotifier([&told](const QString& message) { told << message; });
    TOptionsForm* form = Open();
    ASSERT_EQ(told.size(), 1) << "reading the file was refused and told once";
    Click(form->WaitCheckBox);
    form->OkBtnClick();
    EXPECT_TRUE(DialogTexts.contains(Settings->UnsavedMessage()));
    EXPECT_EQ(MenusShown, 0);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO is left as it was";
}

TEST_F(OptionsFormTest, EnterConfirms) {
    TOptionsForm* form = Open();
    form->TabClick(form->TyCheckbox3);
    Click(form->CheckBoxBold);
    QTest::keyClick(form, Qt::Key_Return);
    EXPECT_EQ(Stored("LessonFontBold"), QStringLiteral("1"));
    EXPECT_EQ(MenusShown, 1);
}

// "WaitForCorrect" switched on in the page: the exercise running meanwhile keeps advancing on a
// wrong key, the next one started waits for the right key.
TEST_F(OptionsFormTest, WaitForCorrectReachesTheNextExerciseOnly) {
    Db.Open(Dir.path(), QStringLiteral("Ola"), QStringLiteral("W"));
    ASSERT_TRUE(Db.LoggedOn);
    const QString text = Dir.filePath(QStringLiteral("t.txt"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("abc abc\n");
    }
    auto start = [&] {
        delete Lesson.data();
        Lesson = new TStdLessonForm;
        Lesson->show();
        EXPECT_TRUE(Lesson->StartTextExercise(text, "Teksty", "t"));
        return Lesson.data();
    };
    TStdLessonForm* running = start();

    TOptionsForm* form = Open();
    ASSERT_FALSE(form->WaitCheckBox->isChecked());
    Click(form->WaitCheckBox);
    form->OkBtnClick();
    ASSERT_EQ(Stored("WaitForCorrect"), QStringLiteral("1"));

    QTest::keyClick(running->Table, 'x');
    EXPECT_EQ(running->Table->Logic().Column(), 1) << "the exercise in progress keeps its options";

    TStdLessonForm* next = start();
    QTest::keyClick(next->Table, 'x');
    EXPECT_EQ(next->Table->Logic().Column(), 0) << "a wrong key does not advance";
    QTest::keyClick(next->Table, 'a');
    EXPECT_EQ(next->Table->Logic().Column(), 1);
}

} // namespace

// The language is stored like every other choice; the page shown keeps its words, and a page built
// after OK reads its captions, colour names and pictures in the new language.
TEST_F(OptionsFormTest, ChoosingEnglishGivesPagesBuiltAfterOkEnglishCaptions) {
    TOptionsForm* form = Open();
    EXPECT_EQ(form->GroupSound->title(), QString::fromUtf8("dźwięki"));
    EXPECT_EQ(form->GroupLanguage->title(), QString::fromUtf8("język"));
    EXPECT_EQ(form->CBBcgColor->itemText(0), QStringLiteral("czarny"));
    ASSERT_EQ(form->ComboLanguage->currentData().toString(), QStringLiteral("pl"));
    form->ComboLanguage->setCurrentIndex(form->ComboLanguage->findData(QStringLiteral("en")));
    form->OkBtnClick();
    EXPECT_EQ(Stored("Language"), "en");
    EXPECT_EQ(language::Current(), "en");
    EXPECT_EQ(MenusShown, 1);
    ProcessDeferredDeletes();
    ASSERT_TRUE(Form.isNull());

    // The frame reads the English message table on the change; this test's table is its own.
    Messages.LoadFromStream(Archive.Extract(LanguageMember(Archive, "messages.txt")));
    TOptionsForm* again = Open();
    EXPECT_EQ(again->GroupSound->title(), QStringLiteral("sounds"));
    EXPECT_EQ(again->GroupLanguage->title(), QStringLiteral("language"));
    EXPECT_EQ(again->WaitCheckBox->text(), QStringLiteral("wait until the right letter is typed"));
    EXPECT_EQ(again->CBBcgColor->itemText(0), QStringLiteral("black"));
    EXPECT_EQ(again->ComboLanguage->currentData().toString(), QStringLiteral("en"));

    // Back to Polish: stored, and the next page is Polish again.
    again->ComboLanguage->setCurrentIndex(again->ComboLanguage->findData(QStringLiteral("pl")));
    again->OkBtnClick();
    EXPECT_EQ(Stored("Language"), "pl");
    EXPECT_EQ(language::Current(), "pl");
    ProcessDeferredDeletes();
    EXPECT_EQ(Open()->GroupSound->title(), QString::fromUtf8("dźwięki"));
}

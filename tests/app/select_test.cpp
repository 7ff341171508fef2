// The exercises window on a temporary program folder with a few exercise files, the built
// interface archive, a real database and a real lesson window started through the frame's hooks.
#include "app/Select.h"
#include "common/Cp1250.h"
#include "common/OptionsReg.h"
#include "common/ProgramFolder.h"
#include "common/translations.h"
#include "lesson/KeybList.h"
#include "lesson/StdLesson.h"
#include "lesson/TypingTable.h"
#include "stats/ExerciseSave.h"
#include "store/DataModule.h"
#include "support/BuiltInterface.h"
#include "support/StudentDatabase.h"
#include "ui/HtmlView.h"
#include "ui/TyButton.h"
#include "ui/TyCheckbox.h"
#include "ui/UiContext.h"

#include <QApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sys/stat.h>

namespace {

// Each test gets a fresh program folder, database, interface and set of frame hooks, then opens
// the chooser with MakeForm, which reads whatever files are on disk at that moment. The hooks
// replace the main frame: they count calls, remember the return page and create the real lesson
// window that the tests look into. A repeating timer closes message boxes and keeps their texts,
// so a blocking dialog turns into an entry in ModalTexts. Files a test needs must therefore be
// written before MakeForm, and messages are checked after the call or a wait.
class SelectFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        SetProgramFolder(Dir.path());
        const QDir root(Dir.path());
        for (const char* folder :
             {"data", "courses/full", "courses/texts", "courses/poems", "courses/fingers", "help"})
            ASSERT_TRUE(root.mkpath(QString::fromLatin1(folder)));
        // The two files differ in letter case and are created in reverse order. Sorting by title
        // would put Druga before Pierwsza, so the expected order can only come from the file
        // names.
        Write("courses/full/l_02.txt", "#title=Druga\nasdf jkl;\n");
        Write("courses/full/L_01.TXT", "#title=Pierwsza\nfff jjj\n");
        // The byte B9 is the cp1250 letter ą. The literal is split after it because the following
        // d and e are hex digits and would be read as part of the escape.
        Write("courses/texts/mt_01.txt", "#title=Z podgl\xB9"
                                         "dem\n#HTMLInfo=help\\mt_01.htm\nTekst do pisania.\n");
        Write("courses/texts/mt_02.txt", "#title=Bez podgl\xB9"
                                         "du\nInny tekst.\n");
        // This help page is never written, so the poem has a preview name but no page behind it.
        Write("courses/poems/pm_01.txt", "#title=Wiersz\n#HTMLInfo=help\\missing.htm\nWers pierwszy.\n");
        Write("help/mt_01.htm", "<html><body><p>Podgl\xB9"
                                "d</p></body></html>");
        Write("help/exerc_tab.htm", "<html><body>ok</body></html>");
        Write("help/text_tab.htm", "<html><body>ok</body></html>");
        // No fingers_tab.htm and no finger drills.
        Own = Write("own.txt", "M\xF3j w\xB3"
                               "asny tekst.\n");

        // The variable must name a folder holding ty.zlb and keyboards.zlb. Unset, it gives an
        // empty string, and the copy below looks in the root folder and fails the assertion.
        const QString programDir = qEnvironmentVariable("TYPORIA_PROGRAM_DIR");
        ASSERT_TRUE(
            QFile::copy(programDir + QStringLiteral("/ty.zlb"), Dir.filePath(QStringLiteral("ty.zlb"))));
        Db.Open(Dir.path(), QStringLiteral("Ola"), QStringLiteral("W"));
        ASSERT_TRUE(Db.LoggedOn);

        // Layouts owns the list while the global KeybList only points at it, so TearDown clears
        // the global before the fixture's members are destroyed.
        Layouts = std::make_unique<TKeybList>(programDir + QStringLiteral("/keyboards.zlb"));
        KeybList = Layouts.get();
        ASSERT_NO_THROW(Interface.emplace());

        TUiHooks hooks;
        hooks.SetReturnPage = [this](QWidget* page) { ReturnPage = page; };
        // The counter rises on each call, but a window is built only when none is alive. A test
        // that deletes Lesson makes the QPointer null, so the next start gets a new window.
        hooks.ShowLessonWindow = [this]() -> TStdLessonForm* {
            ++LessonsShown;
            if (!Lesson)
                Lesson = new TStdLessonForm;
            return Lesson.data();
        };
        hooks.ShowMainMenu = [this] { ++MenusShown; };
        hooks.ShowReturnPage = [] {};
        hooks.UpdateSession = [this](const QString& a, const QString&, const QString&) { Session = a; };
        SetUiHooks(hooks);
        Closer.setInterval(20);
        // A message box runs its own event loop and would block the test for good. The timer still
        // fires inside that loop, so the box is closed from here within about 20 ms and the
        // blocked call returns.
        QObject::connect(&Closer, &QTimer::timeout, [this] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                ++ModalsClosed;
                // The text is taken before closing, while the label surely exists. Boxes without a
                // label of this name are still counted in ModalsClosed but leave no text.
                if (auto* label = w->findChild<QLabel*>(QStringLiteral("Message")))
                    ModalTexts << label->text();
                w->close();
            }
        });
        Closer.start();
    }
    // The windows go first, while the hooks, interface, layouts and database they may use are
    // still in place. Either pointer may already be null, and deleting null does nothing.
    void TearDown() override {
        delete Lesson.data();
        delete Form.data();
        SetUiHooks({});
        Interface.reset();
        KeybList = nullptr;
        Db.Close();
        SetProgramFolder(QString());
    }

    // Replaces an existing file and needs its folder to exist. The bytes are on disk on return
    // because the QFile closes as it leaves scope. EXPECT is used since ASSERT macros cannot stand
    // in a function that returns a value.
    QString Write(const char* name, const QByteArray& bytes) {
        const QString path = Dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // The form is kept in a QPointer, so TearDown deletes it unless it has already deleted itself,
    // as it does after the menu button.
    TSelectForm* MakeForm() {
        Form = new TSelectForm;
        Form->show();
        return Form.data();
    }
    static QStringList Titles(QListWidget* list) {
        QStringList titles;
        for (int i = 0; i < list->count(); ++i)
            titles << list->item(i)->text();
        return titles;
    }
    // The lesson window returns its category as cp1250 bytes, so expected texts with Polish
    // letters are encoded before comparing.
    static std::string Cp(const QString& text) { return cp1250::Encode(text); }

    // Declared first and so destroyed last: the folder is removed only after the database and the
    // other members are gone.
    QTemporaryDir Dir;
    QString Own;
    TStudentDatabase Db;
    // A reference to the pointer itself, not a copy of its value, so it follows whatever Db holds.
    // It must stay declared after Db.
    std::unique_ptr<TDM>& Dm = Db.Dm;
    std::unique_ptr<TKeybList> Layouts;
    std::optional<TBuiltInterface> Interface;
    QTimer Closer;
    QPointer<TSelectForm> Form;
    QPointer<TStdLessonForm> Lesson;
    QWidget* ReturnPage = nullptr;
    int LessonsShown = 0;
    int MenusShown = 0;
    int ModalsClosed = 0;
    QStringList ModalTexts;
    QString Session;
};

} // namespace

TEST_F(SelectFormTest, CreationFillsListsPagesAndLetters) {
    TSelectForm* form = MakeForm();
    EXPECT_EQ(Session, QStringLiteral("wybór ćwiczenia"));
    EXPECT_EQ(form->ActivePage(), QStringLiteral("0"));
    EXPECT_TRUE(form->TyCheckbox1->Checked());

    EXPECT_EQ(Titles(form->ListBox1), (QStringList{"Pierwsza", "Druga"}));
    EXPECT_EQ(Titles(form->ListBox2),
              (QStringList{QStringLiteral("Z podglądem"), QStringLiteral("Bez podglądu")}));
    EXPECT_EQ(Titles(form->ListBox3), (QStringList{"Wiersz"}));
    // No finger drills were written, so the list is empty and has no current row, unlike the
    // filled lists, which start on row 0.
    EXPECT_EQ(form->ListBox4->count(), 0);
    EXPECT_EQ(form->ListBox1->currentRow(), 0);
    EXPECT_EQ(form->ListBox2->currentRow(), 0);
    EXPECT_EQ(form->ListBox4->currentRow(), -1);

    // Fixed pages: a missing one leaves its viewer disabled.
    EXPECT_TRUE(form->ExercView->isEnabled());
    EXPECT_TRUE(form->TextView->isEnabled());
    EXPECT_FALSE(form->FingersView->isEnabled());

    // Previews: the texts' first entry has its page (laid out once its tab is shown); the poem
    // names a missing one.
    EXPECT_FALSE(form->TextsPreview->isHidden());
    // Not hidden yet still empty: the preview is known to have a page, but the text is loaded only
    // when its tab is chosen below.
    EXPECT_TRUE(form->TextsPreview->toPlainText().isEmpty());
    form->TabClick(form->TyCheckbox5);
    EXPECT_TRUE(form->TextsPreview->toPlainText().contains(QStringLiteral("Podgląd")));
    EXPECT_TRUE(form->PoemsPreview->isHidden());
    form->ListBox2->setCurrentRow(1);
    EXPECT_TRUE(form->TextsPreview->isHidden()) << "an entry without #HTMLInfo hides the preview";
    form->ListBox2->setCurrentRow(0);
    EXPECT_FALSE(form->TextsPreview->isHidden());

    // A student without practice sees the home row for both sets.
    EXPECT_EQ(form->Keys1Label->text(), QStringLiteral("a s d f j k l ; "));
    EXPECT_EQ(form->Keys2Label->text(), QStringLiteral("a s d f j k l ; "));
    EXPECT_TRUE(form->RadioDone->isChecked());
    EXPECT_TRUE(form->RadioSuggest->isChecked());
    EXPECT_TRUE(form->RadioWords->isChecked());
    EXPECT_EQ(form->RxSpinEdit1->value(), 100);
}

TEST_F(SelectFormTest, PagesAreHeldOnlyWhileTheirTabIsShown) {
    // Two hundred paragraphs make the page taller than the viewer. The short page from SetUp would
    // leave nothing to scroll.
    QByteArray longPage = "<html><body>";
    for (int i = 0; i < 200; ++i)
        longPage += "<p>Akapit " + QByteArray::number(i) + "</p>";
    Write("help/exerc_tab.htm", longPage + "</body></html>");
    TSelectForm* form = MakeForm();
    // The scroll range depends on the size the window really gets, so the test waits until it is
    // on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    TTyHtmlView* shown = form->ExercView;
    ASSERT_TRUE(shown->PageLoaded());
    EXPECT_TRUE(shown->toPlainText().contains(QStringLiteral("Akapit 199")));
    EXPECT_FALSE(form->TextView->PageLoaded()) << "the own-file tab is not shown";
    EXPECT_TRUE(form->TextView->toPlainText().isEmpty());
    EXPECT_TRUE(form->TextView->isEnabled()) << "its page was still checked";
    shown->verticalScrollBar()->setValue(shown->verticalScrollBar()->maximum() / 2);
    const int scrolled = shown->verticalScrollBar()->value();
    // Guards the later comparison: with no scroll range the position would be 0 before and after,
    // and restoring it would prove nothing.
    ASSERT_GT(scrolled, 0);

    // The page is replaced (a lesson): nothing laid out is kept.
    form->hide();
    EXPECT_FALSE(shown->PageLoaded());
    EXPECT_TRUE(shown->toPlainText().isEmpty());

    // Back on the page: the same text, scrolled where it was.
    form->show();
    ASSERT_TRUE(shown->PageLoaded());
    EXPECT_TRUE(shown->toPlainText().contains(QStringLiteral("Akapit 199")));
    EXPECT_EQ(shown->verticalScrollBar()->value(), scrolled);

    // Changing tabs drops the old page just as hiding the form does, and the newly shown viewer
    // loads its own.
    form->TabClick(form->TyCheckbox6);
    EXPECT_FALSE(shown->PageLoaded());
    EXPECT_EQ(form->TextView->toPlainText(), QStringLiteral("ok"));
}

TEST_F(SelectFormTest, LettersAreReloadedWhenThePageIsShownAgain) {
    TSelectForm* form = MakeForm();
    ASSERT_TRUE(Db.LoggedOn);
    EXPECT_EQ(form->Keys2Label->text(), QStringLiteral("a s d f j k l ; "));

    // An exercise finishes while the chooser is out of view: 'Q' and 'w' often wrong, 'e' right.
    form->hide();
    TStatList exercise(0, 1, "", "", "");
    exercise.AddKey('e', 'e', 300);
    // Q is wrong in 6 of 10 tries, w in 3 of 10, and e in none of its 11. The expected order q, w,
    // e runs from most to fewest errors, and the capital Q is shown in lower case.
    for (int i = 0; i < 10; ++i) {
        exercise.AddKey('Q', i < 6 ? 'x' : 'Q', 200);
        exercise.AddKey('w', i < 3 ? 'x' : 'w', 200);
        exercise.AddKey('e', 'e', 200);
    }
    // Saved while the form is hidden, so only a reload on the next show can change the labels from
    // the home row checked above.
    ASSERT_TRUE(SaveResults(exercise, *Dm));

    form->show(); // the frame's ShowReturnPage
    EXPECT_EQ(form->Keys1Label->text(), QStringLiteral("q w e "));
    EXPECT_EQ(form->Keys2Label->text(), QStringLiteral("q w e "));
    // The generator takes the reloaded letters.
    form->RadioSuggest->setChecked(true);
    // The generator gets the letters without the spaces that the labels put between them.
    EXPECT_EQ(form->GeneratorSettings().SuggestedLetters, "qwe");
}

TEST_F(SelectFormTest, TabsActAsARadioGroupAndNameTheHelpPage) {
    TSelectForm* form = MakeForm();
    for (int page = 0; page < TSelectForm::kPageCount; ++page) {
        QTest::mouseClick(form->Tab(page), Qt::LeftButton, {}, QPoint(20, 20));
        EXPECT_EQ(form->ActivePage(), QString::number(page));
        // Every tab is checked after each click, so a second tab left checked, or none at all,
        // fails with both page numbers in the message.
        for (int other = 0; other < TSelectForm::kPageCount; ++other)
            EXPECT_EQ(form->Tab(other)->Checked(), other == page) << page << " " << other;
        EXPECT_EQ(form->HelpPageName(), QStringLiteral("help\\help_exerc_%1.htm").arg(page));
    }
    // Clicking the checked tab again keeps it checked, face included.
    QTest::mouseClick(form->TyCheckbox6, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(form->TyCheckbox6->Checked());
    // The state and the drawn face are compared separately, since a repeated click could leave the
    // state alone yet change what is drawn.
    EXPECT_EQ(form->TyCheckbox6->ShownState(), TTyCheckbox::TCheckState::Checked);
}

TEST_F(SelectFormTest, GeneratorSettingsGiveTheLetterSets) {
    TSelectForm* form = MakeForm();
    QLineEdit* spinText = form->RxSpinEdit1->findChild<QLineEdit*>();
    ASSERT_TRUE(spinText);
    // The field reads numbers in its own locale, so a fixed point would not be a decimal separator
    // where a comma is used.
    const QString point = form->RxSpinEdit1->locale().decimalPoint();
    struct Case {
        QString typed;
        int number;
    };
    // The length is kept within 30 to 1000 and rounded to a whole number: 5 becomes 30, 5000
    // becomes 1000 and 100.6 becomes 101, while 30 and 999 stay.
    const Case numbers[] = {{"5", 30}, {"5000", 1000}, {"100" + point + "6", 101}, {"30", 30}, {"999", 999}};
    for (const Case& c : numbers) {
        spinText->setText(c.typed); // as typed, before the field accepts it
        EXPECT_EQ(BuildLetterSets(form->GeneratorSettings()).Number, c.number) << c.typed.toStdString();
    }
    // Typed by keys and ended with Enter, the field then shows the length that is used.
    form->RxSpinEdit1->setFocus();
    for (const Case& c : {Case{"5", 30}, Case{"5000", 1000}, Case{"250", 250}}) {
        // Selects the old text so that the typed digits replace it instead of being added to it.
        QTest::keyClick(spinText, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(spinText, c.typed);
        QTest::keyClick(spinText, Qt::Key_Return);
        EXPECT_EQ(form->RxSpinEdit1->value(), c.number) << c.typed.toStdString();
        EXPECT_EQ(spinText->text(), QString::number(c.number));
        EXPECT_EQ(BuildLetterSets(form->GeneratorSettings()).Number, c.number);
    }

    form->RadioButton5->setChecked(true);
    form->Edit1->setText(QStringLiteral("e x"));
    form->RadioOther->setChecked(true);
    form->Edit2->setText(QStringLiteral("a b"));
    TLetterSets sets = BuildLetterSets(form->GeneratorSettings());
    // The space in "e x" is dropped and the home row added, giving "ex" followed by "asdfjkl;".
    // The preferred letters keep their space.
    EXPECT_EQ(sets.Allowed, "exasdfjkl;");
    EXPECT_EQ(sets.Preferred, "a b");

    // Polish letters reach the sets as cp1250 bytes; typing into a field chooses its option.
    form->RadioDone->setChecked(true);
    form->RadioSuggest->setChecked(true);
    QTest::sendKeyEvent(QTest::Click, form->Edit1, Qt::Key_unknown, QStringLiteral("ą"), Qt::NoModifier);
    EXPECT_TRUE(form->RadioButton5->isChecked());
    form->Edit1->setText(QStringLiteral("ąż"));
    // B9 and BF are ą and ż. The literal is split because the a that follows is a hex digit.
    EXPECT_EQ(BuildLetterSets(form->GeneratorSettings()).Allowed, "\xB9\xBF"
                                                                  "asdfjkl;");

    // Parts are joined with " ; ", and the first semicolon in the result belongs to the home row
    // itself.
    EXPECT_EQ(TSelectForm::GeneratorDescription({"asdfjkl;", "asdf", 100}), "asdfjkl; ; asdf ; 100");
}

TEST_F(SelectFormTest, StartHandsTheChosenExerciseToTheLessonWindow) {
    TSelectForm* form = MakeForm();
    // Standard exercise: the Start button on page "0".
    form->ListBox1->setCurrentRow(1);
    form->StartBtn->Click();
    ASSERT_TRUE(Lesson);
    EXPECT_EQ(ReturnPage, form);
    EXPECT_EQ(Lesson->Category(), Cp(QStringLiteral("Ćwiczenia standardowe")));
    EXPECT_EQ(Lesson->ItemName(), "Druga");
    // Deleting the window empties the QPointer, so the next check of Lesson passes only if another
    // window was created.
    delete Lesson.data();

    // A double click on the poems list starts that poem as a text exercise.
    QListWidget* poems = form->ListBox3;
    // Page 0 is still the active one here, so the poem must be chosen by the list that was
    // double-clicked and not by the shown tab.
    Q_EMIT poems->itemDoubleClicked(poems->item(0));
    ASSERT_TRUE(Lesson);
    EXPECT_EQ(Lesson->Category(), Cp(QStringLiteral("Wiersze")));
    EXPECT_EQ(Lesson->ItemName(), "Wiersz");
    delete Lesson.data();

    // The generator with random letters: category and description.
    QTest::mouseClick(form->TyCheckbox2, Qt::LeftButton, {}, QPoint(20, 20));
    form->RadioRandom->setChecked(true);
    form->RadioButton5->setChecked(true);
    form->Edit1->setText(QStringLiteral("e"));
    form->RadioOther->setChecked(true);
    form->Edit2->setText(QStringLiteral("ef"));
    QTest::keyClick(form, Qt::Key_Return); // Enter starts, as the hidden default button did
    ASSERT_TRUE(Lesson);
    EXPECT_EQ(Lesson->Category(), Cp(QStringLiteral("Generator liter")));
    // The allowed letters are the typed "e" plus the home row, the preferred ones are "ef", and
    // 100 is the untouched default length.
    EXPECT_EQ(Lesson->ItemName(), "easdfjkl; ; ef ; 100");
    delete Lesson.data();

    // Words from the dictionary.
    form->RadioWords->setChecked(true);
    form->StartBtn->Click();
    ASSERT_TRUE(Lesson);
    EXPECT_EQ(Lesson->Category(), Cp(QStringLiteral("Generator słów")));
    delete Lesson.data();

    // The student's own file: its name is the path and the title.
    QTest::mouseClick(form->TyCheckbox6, Qt::LeftButton, {}, QPoint(20, 20));
    form->FilenameEdit1->setText(Own);
    form->StartBtn->Click();
    ASSERT_TRUE(Lesson);
    EXPECT_EQ(Lesson->Category(), Cp(QStringLiteral("Własny tekst")));
    EXPECT_EQ(Lesson->ItemName(), Own.toStdString());
    // One call for each start: standard exercise, poem, random letters, dictionary words and own
    // file.
    EXPECT_EQ(LessonsShown, 5);
}

TEST_F(SelectFormTest, NothingStartsWithoutAnExercise) {
    TSelectForm* form = MakeForm();
    // The own-file page with no file of that name, and an empty list.
    QTest::mouseClick(form->TyCheckbox6, Qt::LeftButton, {}, QPoint(20, 20));
    // Three names that give no exercise: an empty one, a missing file and a folder.
    for (const QString& name : {QString(), Dir.filePath(QStringLiteral("none.txt")), Dir.path()}) {
        form->FilenameEdit1->setText(name);
        EXPECT_FALSE(form->StartPage(5));
    }
    // An empty field says nothing; a missing file and a folder are each told, naming the path.
    ASSERT_EQ(ModalTexts.size(), 2);
    EXPECT_TRUE(ModalTexts[0].startsWith(QStringLiteral("Nie znaleziono pliku")));
    EXPECT_TRUE(ModalTexts[0].contains(QStringLiteral("none.txt")));
    EXPECT_TRUE(ModalTexts[1].contains(Dir.path()));
    QTest::mouseClick(form->TyCheckbox4, Qt::LeftButton, {}, QPoint(20, 20));
    form->StartBtn->Click();
    EXPECT_EQ(LessonsShown, 0);
    // The return page stays unset too, so a refused start leaves the frame as it was.
    EXPECT_EQ(ReturnPage, nullptr);
}

TEST_F(SelectFormTest, MenuClosesThePageAndShowsTheMainMenu) {
    TSelectForm* form = MakeForm();
    form->MenuBtn->Click();
    EXPECT_EQ(MenusShown, 1);
    EXPECT_TRUE(form->isHidden());
    // The form hides at once but is deleted through a posted event. No event loop runs here to
    // deliver it, so it is sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Form.isNull());
}

TEST_F(SelectFormTest, UnreadableExerciseFileKeepsTheOtherLists) {
    // A link to nothing in the texts folder ends that list; every other list is filled.
    ASSERT_TRUE(QFile::link(Dir.filePath(QStringLiteral("gone.txt")),
                            Dir.filePath(QStringLiteral("courses/texts/mt_00.txt"))));
    // A FIFO and a link to a device are not even listed (opening either would hang).
    ASSERT_EQ(::mkfifo(QFile::encodeName(Dir.filePath("courses/poems/pm_00.txt")).constData(), 0644), 0);
    ASSERT_TRUE(
        QFile::link(QStringLiteral("/dev/zero"), Dir.filePath(QStringLiteral("courses/poems/pm_02.txt"))));
    TSelectForm* form = MakeForm();
    EXPECT_EQ(form->ListBox1->count(), 2);
    // mt_00 sorts before mt_01 and mt_02, so the list ends before either readable text is added.
    EXPECT_EQ(form->ListBox2->count(), 0);
    // Only pm_01 remains, as the FIFO and the device link are passed over without a message.
    EXPECT_EQ(form->ListBox3->count(), 1);
    EXPECT_EQ(form->Keys1Label->text(), QStringLiteral("a s d f j k l ; "));
    // The error is reported once the page is up, naming the file.
    EXPECT_TRUE(QTest::qWaitFor([this] { return ModalsClosed == 1; }, 3000));
    ASSERT_EQ(ModalTexts.size(), 1);
    EXPECT_TRUE(ModalTexts[0].contains(QStringLiteral("mt_00.txt"))) << ModalTexts[0].toStdString();
}

// A link in a texts folder to a file elsewhere is no exercise: the page names it and lists the
// rest. The student's own file may lie anywhere: choosing it is the point of the tab.
TEST_F(SelectFormTest, ALinkOutIsRefusedWhileTheOwnFileMayLieAnywhere) {
    // A second temporary folder, not inside Dir, so the link made below leads out of the program
    // folder.
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString secret = outside.filePath(QStringLiteral("passwd"));
    {
        QFile f(secret);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("root:x:0:0:root:/root:/bin/bash\n");
    }
    const QString link = Dir.filePath(QStringLiteral("courses/texts/mt_03.txt"));
    ASSERT_TRUE(QFile::link(secret, link));
    TSelectForm* form = MakeForm();
    EXPECT_EQ(Titles(form->ListBox2),
              (QStringList{QStringLiteral("Z podglądem"), QStringLiteral("Bez podglądu")}));
    EXPECT_TRUE(QTest::qWaitFor([this] { return ModalsClosed == 1; }, 3000));
    ASSERT_EQ(ModalTexts.size(), 1);
    // The message names the link inside the texts folder, which is what the user would have to
    // find, and not the file it points to.
    EXPECT_TRUE(ModalTexts[0].contains(link)) << ModalTexts[0].toStdString();
    EXPECT_TRUE(ModalTexts[0].contains(QStringLiteral("poza folder programu")))
        << ModalTexts[0].toStdString();

    QTest::mouseClick(form->TyCheckbox6, Qt::LeftButton, {}, QPoint(20, 20));
    // The very file that was refused through the link is accepted when named directly.
    form->FilenameEdit1->setText(secret);
    form->StartBtn->Click();
    ASSERT_TRUE(Lesson);
    EXPECT_TRUE(Lesson->Table->HasText());
    EXPECT_EQ(Lesson->ItemName(), secret.toStdString());
    EXPECT_EQ(ModalsClosed, 1);
}

TEST_F(SelectFormTest, OwnFileThatCannotBeTypedSaysWhyAndStartsNothing) {
    TSelectForm* form = MakeForm();
    QTest::mouseClick(form->TyCheckbox6, Qt::LeftButton, {}, QPoint(20, 20));
    // The length is given because the data holds zero bytes: 1 + 3 + 3 bytes come before the first
    // of them, and without the 10 the array would end after 7.
    const QString binary = Write("own.bin", QByteArray("\x7F"
                                                       "ELF\x02\x01\x01\0\0\0",
                                                       10));
    // One byte more than 1 MiB, 1048577 in all, and plain letters throughout, so size is the only
    // reason to refuse it.
    const QString big = Write("big.txt", QByteArray(1024 * 1024 + 1, 'a'));
    const QString fifo = Dir.filePath(QStringLiteral("own.fifo"));
    // Nothing ever writes to this FIFO, so an ordinary open for reading would wait forever. The
    // refusal has to come from the file's type.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    const struct {
        QString path;
        QString says;
    } cases[] = {
        {binary, QString::fromUtf8("To nie jest plik tekstowy")},
        {big, QStringLiteral("1 MB")},
        {fifo, QString::fromUtf8("To nie jest zwykły plik")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        form->FilenameEdit1->setText(c.path);
        // Cleared for each case so that the count below means exactly one message per refused
        // file. No wait is needed, as StartPage returns after its box is closed.
        ModalTexts.clear();
        EXPECT_FALSE(form->StartPage(5));
        ASSERT_EQ(ModalTexts.size(), 1);
        EXPECT_TRUE(ModalTexts[0].contains(c.says)) << ModalTexts[0].toStdString();
        EXPECT_TRUE(ModalTexts[0].contains(c.path));
    }
    EXPECT_EQ(LessonsShown, 0);
    EXPECT_EQ(ReturnPage, nullptr);
}

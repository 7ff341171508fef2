// The games window on a temporary program folder (the shipped interface, dictionary and gallery, a
// real database with one student) whose frame is stood in for by the page hooks: lists, letter
// sets, the checks at Start, help, and a whole gallery game started from it and returned from.
#include "GalleryFixture.h"
#include "common/Clock.h"
#include "common/Cp1250.h"
#include "common/ProgramFolder.h"
#include "common/translations.h"
#include "games/BomberGame.h"
#include "games/BomberScene.h"
#include "games/BomberView.h"
#include "games/GalleryConfig.h"
#include "games/GalleryGame.h"
#include "games/GalleryScene.h"
#include "games/GameSelect.h"
#include "games/TopTen.h"
#include "resources/ZLIBArchive.h"
#include "stats/ExerciseSave.h"
#include "support/FakeClock.h"
#include "support/PageTest.h"
#include "ui/HtmlView.h"
#include "ui/PageContext.h"
#include "ui/PopUpHelp.h"
#include "ui/TyButton.h"
#include "ui/TyCheckbox.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The labels put a space after each letter, the last one too, so the trailing space here belongs
// to the comparison. The letter sets built from the same row have no spaces: "asdfjkl;".
const QString kHomeRow = QStringLiteral("a s d f j k l ; ");

// Pages are hosted in Frame, and the hooks record what a page asks of its navigator. A test may
// prepare practice or files first, then calls MakeForm, because the chooser fills its lists and
// labels at creation. Modal windows are answered by the Closer timer.
class GameSelectTest : public TPageTest {
protected:
    void SetUp() override {
        TPageTest::SetUp();
        // The bomber folder is left out on purpose: tests that need towns call CopyBomber, the
        // others see an empty town list.
        CopyFromProgram({QStringLiteral("ty.zlb"), QStringLiteral("gallery/gallery.xml"),
                         QStringLiteral("gallery/interface.zlb"), QStringLiteral("gallery/t_pejzaze.zlb"),
                         QStringLiteral("help/help_games_0.htm"), QStringLiteral("help/help_games_1.htm")});
        // The frame has to be on screen, since isVisible() on a child is true only while its
        // ancestors are shown too.
        Frame.resize(800, 600);
        Frame.show();
        // Page changes made by the games come through this callback, so Shown follows them just as
        // it follows the tests' own calls to Show.
        Games.emplace(&Frame, Context, [this](QWidget* page) { Show(page); });

        Closer.setInterval(20);
        // A modal window runs its own event loop inside the call that opened it, so a test would
        // hang there. The timer still fires in that loop, notes what was shown and closes the
        // window, and the call then returns.
        QObject::connect(&Closer, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w)
                return;
            // Help is recorded by the file it opened, a message by the text of its label named
            // "Message". A modal window with neither is closed without a record.
            if (auto* help = qobject_cast<TPopUpHelpForm*>(w))
                HelpPages << help->View()->CurrentFile();
            else if (auto* label = w->findChild<QLabel*>(QStringLiteral("Message")))
                ModalTexts << label->text();
            // Closing comes last, after the contents have been read from the window.
            w->close();
        });
        Closer.start();
        // The theme and town lists live for the whole run; each test has a program folder of its
        // own, which has no bomber folder unless the test copies one.
        Games->GalleryConfig.Load();
        // Themes are listed by the mask held in the configuration, so Load has to come before
        // LoadThemes. Tests that rewrite gallery.xml repeat the pair in the same order.
        Games->GalleryConfig.LoadThemes();
        ReloadTownsHere();
    }
    // The frame: one page in view at a time, the return page remembered.
    void AddHooks(TNavigator& hooks) override {
        // The return page is merely stored here; it comes into view later, when a game or its
        // top-ten page calls ShowReturnPage.
        hooks.SetReturnPage = [this](QWidget* page) { ReturnPage = page; };
        hooks.ShowReturnPage = [this] { Show(ReturnPage); };
    }
    // The form was given a reference to *Games, so it goes before Games is reset; left to its
    // parent Frame it would outlive it. Deleting the data of an empty QPointer does nothing, so
    // tests without a bomber or a form pass through here too.
    void TearDown() override {
        delete Games->Bomber.data();
        delete Form.data();
        Games.reset();
        TPageTest::TearDown();
    }

    // A failed reload is swallowed, so callers learn of it from the size of the town list, as
    // CopyBomber does.
    void ReloadTownsHere() {
        try {
            Games->BomberData.ReloadTowns();
        } catch (const std::exception&) {
            // No "bomber\bomber.zlb" here: the list stays empty.
        }
    }
    // Takes whatever archives the program's bomber folder holds, then reloads the towns, since the
    // list read in SetUp was empty. At least two towns are required so that the last one is not
    // also the first. A failed ASSERT leaves this helper only, not the test that called it.
    void CopyBomber() {
        QStringList names;
        for (const QString& name :
             QDir(ProgramDir() + QStringLiteral("/bomber")).entryList({QStringLiteral("*.zlb")}, QDir::Files))
            names << QStringLiteral("bomber/") + name;
        CopyFromProgram(names);
        ReloadTownsHere();
        ASSERT_GE(Games->BomberData.Towns().size(), 2u);
    }
    // Showing the page already in view hides nothing. A null page just hides the current one.
    // Shown is a QPointer, so a page deleted meanwhile reads as null and is not touched.
    void Show(QWidget* page) {
        if (Shown && Shown != page)
            Shown->hide();
        Shown = page;
        if (page)
            page->show();
    }
    // The form is a child of Frame, but Form watches it: a page that deletes itself turns the
    // pointer null instead of leaving it dangling.
    TGameSelectForm* MakeForm() {
        Form = new TGameSelectForm(Context, *Games, &Frame);
        Show(Form);
        return Form.data();
    }
    // Writes the file without loading it. A test that needs the new contents in Games before a
    // form exists calls Load and LoadThemes itself; creating the form reads the configuration
    // again. The three levels have distinct sizes and times, and their indexes are 0 to 2.
    void WriteGallery(const QString& defLevel, const QString& defTheme,
                      const QString& mask = "gallery\\t_*.zlb") {
        QFile xml(Dir.filePath(QStringLiteral("gallery/gallery.xml")));
        ASSERT_TRUE(xml.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The placeholders are numbered by their place in the XML, mask, theme, level, which is
        // not the order of the parameters. The file is closed when xml goes out of scope on
        // return.
        xml.write(
            QStringLiteral("<Gallery><Params><ThemeMask Value=\"%1\"/><TitlesFile Value=\"titles.txt\"/>"
                           "<DefTheme Value=\"%2\"/><DefLevel Value=\"%3\"/></Params><Levels>"
                           "<Level Name=\"jeden\" MaxTimePerChar=\"2000\" ColCnt=\"2\" RowCnt=\"2\" "
                           "GameTime=\"0\" WordsCnt=\"60\"/>"
                           "<Level Name=\"dwa\" MaxTimePerChar=\"1000\" ColCnt=\"3\" RowCnt=\"3\" "
                           "GameTime=\"0\" WordsCnt=\"60\"/>"
                           "<Level Name=\"trzy\" MaxTimePerChar=\"500\" ColCnt=\"4\" RowCnt=\"4\" "
                           "GameTime=\"0\" WordsCnt=\"60\"/></Levels></Gallery>")
                .arg(mask, defTheme, defLevel)
                .toLatin1());
    }
    // Practice of three keys, q the weakest.
    void PractiseThreeKeys() {
        // In ten rounds q is paired with x six times, w three times and e never, which gives
        // mismatch shares of 60, 30 and 0 percent. Saved before MakeForm, this replaces the home
        // row in the labels with "q w e ".
        TStatList exercise(0, 1, "", "", "");
        for (int i = 0; i < 10; ++i) {
            exercise.AddKey('q', i < 6 ? 'x' : 'q', 200);
            exercise.AddKey('w', i < 3 ? 'x' : 'w', 200);
            exercise.AddKey('e', 'e', 200);
        }
        ASSERT_TRUE(SaveResults(exercise, *Db.Dm));
    }
    // Pages leave by deleteLater, and processEvents alone does not carry out such deletions when
    // they were posted at the same loop level. Pending events run first because they may request
    // further deletions; those are then delivered explicitly.
    static void SettleDeletes() {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static QStringList Items(const QComboBox* box) {
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        return items;
    }

    // Members are destroyed in reverse order, so the frame goes last, together with the child
    // pages it still owns.
    QWidget Frame;
    // Optional because it can be built only after the base SetUp has run, and has to be gone
    // before the base TearDown.
    std::optional<TGameFrame> Games;
    QPointer<TGameSelectForm> Form;
    QPointer<QWidget> Shown;
    QPointer<QWidget> ReturnPage;
    // Both lists grow through the whole test. A test that checks several starts clears ModalTexts
    // in between, otherwise earlier messages would count again.
    QStringList ModalTexts;
    QStringList HelpPages;
    // Declared last and so destroyed first: its handler writes to the lists above and must not
    // fire once they are gone.
    QTimer Closer;
};

TEST_F(GameSelectTest, CreationFillsTheListsAndAStudentWithoutPracticeSeesTheHomeRow) {
    TGameSelectForm* form = MakeForm();
    EXPECT_EQ(SessionPages(), QStringList{QStringLiteral("wybór gry")});
    // Page "1" is the gallery and belongs to TyCheckbox2; page "0" is the bomber and belongs to
    // TyCheckbox1. The numbers do not follow the names of the tabs.
    EXPECT_EQ(form->ActivePage(), QStringLiteral("1"));
    EXPECT_TRUE(form->TyCheckbox2->Checked());
    EXPECT_FALSE(form->TyCheckbox1->Checked());

    QStringList levels;
    // Names are held as Windows-1250 bytes and decoded for the list, so the expected texts go
    // through the same decoding.
    for (const TGalleryLevel& level : Games->GalleryConfig.Levels())
        levels << cp1250::Decode(level.Name);
    EXPECT_EQ(Items(form->ComboBox4), levels);
    EXPECT_EQ(form->ComboBox4->currentIndex(), Games->GalleryConfig.DefLevel());
    ASSERT_EQ(form->ComboBox1->count(), int(Games->GalleryConfig.Themes().size()));
    EXPECT_EQ(form->ComboBox1->currentText(), cp1250::Decode(Games->GalleryConfig.Themes()[0].ThemeName));
    // The three difficulties come from the translation table, so they are listed even though this
    // folder has no bomber archive.
    EXPECT_EQ(Items(form->ComboBox3),
              (QStringList{Translate("BLEVEL1"), Translate("BLEVEL2"), Translate("BLEVEL3")}));
    EXPECT_EQ(form->ComboBox3->currentIndex(), 0);

    // Both the practised and the preferred label on both pages fall back to the home row when the
    // student has no saved practice.
    for (const QLabel* label : {form->Label1, form->Label2, form->Label22, form->Label19})
        EXPECT_EQ(label->text(), kHomeRow) << label->objectName().toStdString();
    for (const QRadioButton* radio :
         {form->RadioDone, form->RadioPref, form->RadioBomDone, form->RadioBomPref})
        EXPECT_TRUE(radio->isChecked()) << radio->objectName().toStdString();
    for (const QLineEdit* edit : {form->Edit3, form->Edit4, form->Edit5, form->Edit6})
        EXPECT_TRUE(edit->text().isEmpty());

    // The bomber tab shows its own page; the gallery tab goes out.
    QTest::mouseClick(form->TyCheckbox1, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(form->ActivePage(), QStringLiteral("0"));
    EXPECT_TRUE(form->TyCheckbox1->Checked());
    EXPECT_FALSE(form->TyCheckbox2->Checked());
    // Hidden pages keep their controls, so visibility, not existence, tells which page is in
    // front.
    EXPECT_TRUE(form->ComboBox3->isVisible());
    EXPECT_FALSE(form->ComboBox4->isVisible());
}

TEST_F(GameSelectTest, DefaultLevelAndThemeFollowTheConfigurationReadAtEachCreation) {
    for (const char* name : {"gallery/t_a.zlb", "gallery/t_b.zlb", "gallery/t_c.zlb"})
        ASSERT_TRUE(QFile::copy(Dir.filePath(QStringLiteral("gallery/t_pejzaze.zlb")), Dir.filePath(name)));
    // With the original gone the mask finds exactly t_a, t_b and t_c, which gives the themes known
    // indexes 0, 1 and 2. The three are copies of one archive; the file name alone tells them
    // apart.
    ASSERT_TRUE(QFile::remove(Dir.filePath(QStringLiteral("gallery/t_pejzaze.zlb"))));
    struct Case {
        const char* defLevel;
        const char* defTheme;
        int level, theme;
    };
    // A default level is held within the list: of the indexes 0 to 2, 9 becomes 2 and -3 becomes
    // 0. The last row differs from t_b.zlb in case alone and falls back to the first theme.
    const Case cases[] = {
        {"1", "t_b.zlb", 1, 1},
        {"9", "t_c.zlb", 2, 2},  // a default beyond the levels: the last level
        {"0", "t_x.zlb", 0, 0},  // no theme marked: the first
        {"-3", "T_B.ZLB", 0, 0}, // theme names compare exactly
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.defTheme);
        WriteGallery(QString::fromLatin1(c.defLevel), QString::fromLatin1(c.defTheme));
        // The mark for the default theme depends on the file just written, so the themes are
        // listed again after the reload.
        Games->GalleryConfig.Load();
        Games->GalleryConfig.LoadThemes();
        // Made without a parent on the stack, so this form is gone before the next round rewrites
        // the configuration.
        TGameSelectForm form(Context, *Games);
        EXPECT_EQ(Items(form.ComboBox4), (QStringList{"jeden", "dwa", "trzy"}));
        EXPECT_EQ(form.ComboBox4->currentIndex(), c.level);
        EXPECT_EQ(form.ComboBox1->count(), 3);
        EXPECT_EQ(form.ComboBox1->currentIndex(), c.theme);
    }
}

// The two choices differ when several items are marked: for {true, false, true} the theme is 2,
// the last mark, and the town 0, the first. Without a mark both give 0, and for an empty list -1,
// which is also the index of a combo box with nothing selected.
TEST(GameSelectDefaults, LastMarkedThemeAndFirstMarkedTownElseTheFirst) {
    struct Case {
        std::vector<bool> marks;
        int theme, town;
    };
    const Case cases[] = {
        {{}, -1, -1},
        {{false, false, false}, 0, 0},
        {{false, true, false}, 1, 1},
        {{true, false, true}, 2, 0},
    };
    for (const Case& c : cases) {
        std::vector<TThemeItem> themes;
        std::vector<TTownItem> towns;
        for (bool marked : c.marks) {
            themes.push_back(TThemeItem{"", "", marked});
            TTownItem town;
            town.IsDefault = marked;
            towns.push_back(town);
        }
        EXPECT_EQ(TGameSelectForm::DefaultTheme(themes), c.theme) << c.marks.size();
        EXPECT_EQ(TGameSelectForm::DefaultTown(towns), c.town) << c.marks.size();
    }
}

TEST_F(GameSelectTest, AMalformedGalleryConfigStopsTheCreation) {
    QFile xml(Dir.filePath(QStringLiteral("gallery/gallery.xml")));
    ASSERT_TRUE(xml.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The text ends with two elements still open, so it cannot be parsed as XML.
    xml.write("<Gallery><Params>");
    // Closed by hand so that the bytes are in the file before the form reads it.
    xml.close();
    // A plain try block instead of EXPECT_THROW, because the text of the exception is examined.
    // ADD_FAILURE does not throw, so a creation that succeeds is reported and not taken for the
    // expected error.
    try {
        TGameSelectForm form(Context, *Games);
        ADD_FAILURE() << "made without its configuration";
    } catch (const std::exception& e) {
        // What went wrong in Polish, then the reader's own message.
        const QStringList lines = QString::fromUtf8(e.what()).split(QLatin1Char('\n'));
        // Both lines are indexed below, so a different count has to end the test here.
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines[0], Translate("GalleryConfigUnreadable"));
        // Shows that the first line is real wording; the comparison above would also hold if both
        // sides were just the key.
        EXPECT_NE(lines[0], QStringLiteral("GalleryConfigUnreadable"));
        EXPECT_FALSE(lines[1].isEmpty());
    }
}

TEST_F(GameSelectTest, EachPageBuildsItsLetterSetsAndTheirChecks) {
    TGameSelectForm* form = MakeForm();
    struct Case {
        const char* what;
        int page;
        std::function<void(TGameSelectForm&)> set;
        std::string allowed, preferred;
        const char* problem;
    };
    const int gallery = TGameSelectForm::kPageGallery, bomber = TGameSelectForm::kPageBomber;
    // All rows work on the same form, in order, and a row changes only the options it names. What
    // earlier rows chose stays in force, so moving or removing a row alters the expected sets of
    // those after it.
    const Case cases[] = {
        {"q w + home row", gallery,
         [](TGameSelectForm& f) {
             // The space typed in "q w" is dropped and the letters go in front of the home row:
             // "qw" + "asdfjkl;". The preferred set stays at the home row.
             f.RadioButton6->setChecked(true);
             f.Edit3->setText(QStringLiteral("q w"));
         },
         "qwasdfjkl;", "asdfjkl;", nullptr},
        {"every letter", gallery, [](TGameSelectForm& f) { f.RadioAll->setChecked(true); }, "", "asdfjkl;",
         nullptr},
        {"other preferred, as typed", gallery,
         [](TGameSelectForm& f) {
             // RadioAll is still chosen from the row before, so the allowed set is empty, which
             // stands for no restriction. Unlike the extra letters above, the preferred text keeps
             // its space.
             f.RadioOther->setChecked(true);
             f.Edit4->setText(QStringLiteral("a b"));
         },
         "", "a b", nullptr},
        // The bomber page keeps its own options: the gallery's above do not reach it.
        {"bomber defaults", bomber, [](TGameSelectForm&) {}, "asdfjkl;", "asdfjkl;", nullptr},
        {"Polish letter, evenly", bomber,
         [](TGameSelectForm& f) {
             // The sets hold Windows-1250 bytes, where ą is B9. The expected literals are split
             // after \xB9 because the following "a" is a hex digit and would be read as part of
             // the escape.
             f.RadioButton15->setChecked(true);
             f.Edit6->setText(QStringLiteral("ą"));
             // Choosing evenly inside a restricted set makes the preferred letters equal to the
             // allowed ones.
             f.RadioBomEqual->setChecked(true);
         },
         "\xB9"
         "asdfjkl;",
         "\xB9"
         "asdfjkl;",
         nullptr},
        {"nothing preferred out of a restricted set", bomber,
         [](TGameSelectForm& f) {
             // The allowed set is still ą with the home row. An empty preferred set is a problem
             // only next to such a restriction; with every letter allowed, as in the next row, it
             // passes.
             f.RadioBomOther->setChecked(true);
             f.Edit5->clear();
         },
         "\xB9"
         "asdfjkl;",
         "", "MSG003"},
        {"nothing preferred out of every letter", bomber,
         [](TGameSelectForm& f) { f.RadioBomAll->setChecked(true); }, "", "", nullptr},
        {"every letter, evenly", bomber, [](TGameSelectForm& f) { f.RadioBomEqual->setChecked(true); }, "",
         "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.set(*form);
        // The page is passed in, not taken from the tab in view: the gallery stays in front during
        // the whole table, and the bomber rows still read the bomber's options.
        const TLetterSets sets = BuildLetterSets(form->LetterSetSettings(c.page));
        EXPECT_EQ(sets.Allowed, c.allowed);
        EXPECT_EQ(sets.Preferred, c.preferred);
        const char* problem = TGameSelectForm::LetterSetProblem(sets);
        // A null answer means no problem. It is turned into an empty text first, as a std::string
        // must not be built from a null pointer.
        EXPECT_EQ(std::string(problem ? problem : ""), std::string(c.problem ? c.problem : ""));
    }

    // Typing into a field chooses its option.
    form->RadioDone->setChecked(true);
    // RadioDone was chosen just before, so the typed key itself has to move the choice to the
    // option of this field.
    QTest::keyClicks(form->Edit3, QStringLiteral("x"));
    EXPECT_TRUE(form->RadioButton6->isChecked());
    QTest::mouseClick(form->TyCheckbox1, Qt::LeftButton, {}, QPoint(20, 20));
    // The last row of the table left the even choice on; typing here takes it away in favour of
    // the field.
    QTest::keyClicks(form->Edit5, QStringLiteral("y"));
    EXPECT_TRUE(form->RadioBomOther->isChecked());
}

TEST_F(GameSelectTest, ThreePractisedKeysAreTooFewAndEveryLetterStartsTheGallery) {
    PractiseThreeKeys();
    TGameSelectForm* form = MakeForm();
    // The labels list the weakest key first, following the shares set up in PractiseThreeKeys.
    EXPECT_EQ(form->Label1->text(), QStringLiteral("q w e "));
    EXPECT_EQ(form->Label19->text(), QStringLiteral("q w e "));

    // Both pages refuse, before anything of a game is made.
    EXPECT_FALSE(form->StartGame());
    QTest::mouseClick(form->TyCheckbox1, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_FALSE(form->StartGame());
    // One message for each of the two refused starts. StartGame returned only after the Closer had
    // shut the message, so both texts are already recorded.
    EXPECT_EQ(ModalTexts, (QStringList{Translate("MSG002"), Translate("MSG002")}));
    EXPECT_EQ(Games->Gallery.data(), nullptr);
    EXPECT_EQ(Shown, form);

    // The bomber was in front after the second refusal, and StartGame acts on the active page.
    QTest::mouseClick(form->TyCheckbox2, Qt::LeftButton, {}, QPoint(20, 20));
    form->RadioAll->setChecked(true);
    ModalTexts.clear();
    EXPECT_TRUE(form->StartGame());
    EXPECT_TRUE(ModalTexts.isEmpty());
    ASSERT_NE(Games->Gallery.data(), nullptr);
    // Allowing every letter lifts the limit on the number of letters. The preferred letters remain
    // the three practised ones, now without the spaces of the label.
    EXPECT_EQ(Games->Gallery.data()->Scene()->AllowedLetters, "");
    EXPECT_EQ(Games->Gallery.data()->Scene()->PreferredLetters, "qwe");
}

TEST_F(GameSelectTest, EmptyListsAreToldAtStartAndNothingStarts) {
    // No theme archive matches the mask; the bomber has no town in this folder.
    WriteGallery(QStringLiteral("0"), QStringLiteral("t_a.zlb"), QStringLiteral("gallery\\none_*.zlb"));
    Games->GalleryConfig.Load();
    Games->GalleryConfig.LoadThemes();
    TGameSelectForm* form = MakeForm();
    // A list with nothing in it is disabled. The levels are read from the configuration and do not
    // depend on the theme archives, so that list stays usable.
    EXPECT_FALSE(form->ComboBox1->isEnabled());
    EXPECT_FALSE(form->ComboBox2->isEnabled());
    EXPECT_TRUE(form->ComboBox4->isEnabled());
    EXPECT_EQ(form->ComboBox2->placeholderText(), QStringLiteral("(brak do wyboru)"));
    // The home row raises no problem as a letter set, so the empty list is the one reason for
    // refusing here.
    EXPECT_FALSE(form->StartGame());
    QTest::mouseClick(form->TyCheckbox1, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_FALSE(form->StartGame());
    // The gallery was tried first, then the bomber, and each page names its own missing list.
    EXPECT_EQ(ModalTexts, (QStringList{Translate("GalleryNoThemes"), Translate("BomberNoTowns")}));
    EXPECT_NE(Translate("BomberNoTowns"), QStringLiteral("BomberNoTowns"));
    EXPECT_EQ(Games->Gallery.data(), nullptr);
    EXPECT_EQ(Shown, form);
    EXPECT_FALSE(form->isHidden());
}

TEST_F(GameSelectTest, TheBomberStartsInTheChosenTownAndDifficultyAndItsTopTenReturns) {
    CopyBomber();
    TGameSelectForm* form = MakeForm();
    QStringList towns;
    for (const TTownItem& town : Games->BomberData.Towns())
        towns << cp1250::Decode(town.TownName);
    EXPECT_EQ(Items(form->ComboBox2), towns);
    EXPECT_TRUE(form->ComboBox2->isEnabled());
    EXPECT_EQ(form->ComboBox2->currentIndex(), TGameSelectForm::DefaultTown(Games->BomberData.Towns()));

    QTest::mouseClick(form->TyCheckbox1, Qt::LeftButton, {}, QPoint(20, 20));
    // CopyBomber guarantees two towns or more, so this index is at least 1 and cannot be mistaken
    // for an unset 0.
    const int town = int(Games->BomberData.Towns().size()) - 1;
    form->ComboBox2->setCurrentIndex(town);
    form->ComboBox3->setCurrentIndex(2);
    form->RadioBomAll->setChecked(true);
    // Setting the text from code does not choose the field's option as typing does, so every
    // letter stays allowed below. The word is there to be found again after the game.
    form->Edit6->setText(QStringLiteral("kept"));
    ASSERT_TRUE(form->StartGame());
    TBomberView* view = Games->Bomber.data();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Shown, view);
    EXPECT_TRUE(form->isHidden());
    EXPECT_EQ(ReturnPage, form);
    // A reference into the running scene, valid only until the view is deleted, so it is not used
    // after Esc.
    const TStartParams& params = view->Scene()->Params;
    EXPECT_EQ(params.TownIndex, town);
    EXPECT_EQ(params.Speed, Games->BomberData.Levels()[2].Speed);
    EXPECT_EQ(params.AllowedLetters, "");
    EXPECT_EQ(params.PrefLetters, "asdfjkl;");

    // Esc ends the game on its top-ten page; its OK shows the chooser as it was.
    QTest::keyClick(Frame.windowHandle(), Qt::Key_Escape);
    // The game view is deleted later rather than inside its key handler; the page that follows is
    // examined once that has happened.
    SettleDeletes();
    // The cast gives null for another kind of page and for no page at all, so the check below
    // covers both.
    auto* top = qobject_cast<TBomberTopTenForm*>(Shown.data());
    ASSERT_NE(top, nullptr);
    QTest::keyClick(top, Qt::Key_Return);
    SettleDeletes();
    EXPECT_EQ(Shown, form);
    EXPECT_EQ(form->ActivePage(), QStringLiteral("0"));
    EXPECT_EQ(form->ComboBox2->currentIndex(), town);
    EXPECT_EQ(form->ComboBox3->currentIndex(), 2);
    EXPECT_EQ(form->Edit6->text(), QStringLiteral("kept"));

    // The chooser takes keys again without a click: Enter through the window starts anew.
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(form->isAncestorOf(QApplication::focusWidget()))
        << QApplication::focusWidget()->metaObject()->className();
    // Sent to the window and not to a widget, so the key reaches the game only if the returned
    // chooser really holds the focus.
    QTest::keyClick(Frame.windowHandle(), Qt::Key_Return);
    SettleDeletes();
    EXPECT_TRUE(form->isHidden());
    EXPECT_NE(Games->Bomber.data(), nullptr);
}

TEST_F(GameSelectTest, HelpOpensThePageOfTheActiveTabAndMenuClosesThePage) {
    TGameSelectForm* form = MakeForm();
    QTest::mouseClick(form->TyCheckbox1, Qt::LeftButton, {}, QPoint(20, 20));
    // Returns after the Closer has shut the help window, so the file name is in HelpPages before
    // the tab is changed.
    form->TyButton1->Click();
    QTest::mouseClick(form->TyCheckbox2, Qt::LeftButton, {}, QPoint(20, 20));
    form->TyButton1->Click();
    // The number in the file name is that of the active page: 0 for the bomber, opened first, and
    // 1 for the gallery.
    EXPECT_EQ(HelpPages, (QStringList{ProgramFolderPath(QStringLiteral("help\\help_games_0.htm")),
                                      ProgramFolderPath(QStringLiteral("help\\help_games_1.htm"))}));
    EXPECT_TRUE(ModalTexts.isEmpty()) << "both pages exist";

    form->TyButton2->Click();
    // The page is hidden at once but deleted only when deferred deletions are delivered, so the
    // null check has to wait for SettleDeletes.
    EXPECT_TRUE(form->isHidden());
    EXPECT_EQ(Menus, 1);
    SettleDeletes();
    EXPECT_TRUE(Form.isNull());
}

// Round the page with Tab and back with Shift+Tab: the tabs, the lists, the chosen option and the
// field of each letter group, the buttons; each control once and each named for screen readers.
TEST_F(GameSelectTest, TabReachesEveryControlOnceAndEachHasAName) {
    CopyBomber(); // no town list, no stop on it
    TGameSelectForm* form = MakeForm();
    // Qt reports a focus widget only for the active window, so the focus checks cannot begin
    // before activation has arrived.
    Frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame));
    for (const bool gallery : {true, false}) {
        SCOPED_TRACE(gallery ? "gallery" : "bomber");
        if (!gallery)
            QTest::mouseClick(form->TyCheckbox1, Qt::LeftButton, {}, QPoint(20, 20));
        // An option group counts as one stop, its chosen button, so just the defaults appear here.
        // On the bomber page Edit6 belongs to the practised letters and Edit5 to the preferred
        // ones.
        const std::vector<QWidget*> ring =
            gallery ? std::vector<QWidget*>{form->TyCheckbox2, form->TyCheckbox1, form->ComboBox4,
                                            form->ComboBox1,   form->RadioDone,   form->Edit3,
                                            form->RadioPref,   form->Edit4,       form->TyButton1,
                                            form->TyButton2,   form->TyButton3}
                    : std::vector<QWidget*>{form->TyCheckbox2,  form->TyCheckbox1,  form->ComboBox3,
                                            form->ComboBox2,    form->RadioBomDone, form->Edit6,
                                            form->RadioBomPref, form->Edit5,        form->TyButton1,
                                            form->TyButton2,    form->TyButton3};
        // Opening the form and switching its tab both put the focus here, so both walks start from
        // index 2.
        ASSERT_EQ(QApplication::focusWidget(), ring[2]); // the page's first list
        // With 11 stops, step 1 expects index 3, step 9 wraps to 0 and step 11 is back at 2. A
        // control visited twice or left out breaks the match at that step.
        for (size_t step = 1; step <= ring.size(); ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* w = QApplication::focusWidget();
            // Ends the test at the first wrong stop, since the next key goes to whatever has the
            // focus and later steps would mean nothing.
            ASSERT_EQ(w, ring[(2 + step) % ring.size()])
                << "step " << step << ": " << (w ? w->objectName().toStdString() : "none");
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
            ASSERT_NE(iface, nullptr);
            EXPECT_FALSE(iface->text(QAccessible::Name).trimmed().isEmpty()) << w->objectName().toStdString();
        }
        // The size is added before subtracting because the indexes are unsigned: step 3 gives (2 +
        // 11 - 3) % 11 = 10, where 2 - 3 alone would wrap to a huge number.
        for (size_t step = 1; step <= ring.size(); ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            ASSERT_EQ(QApplication::focusWidget(), ring[(2 + ring.size() - step) % ring.size()]) << step;
        }
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(form->TyCheckbox1)->text(QAccessible::Name),
              QStringLiteral("Bombowiec"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(form->Edit3)->text(QAccessible::Name),
              QStringLiteral("asdfjkl; + inne:"));
}

// The tabs by keyboard: Ctrl+Tab anywhere, Left and Right (and Space) on the strip; the arrows
// choose in an option group; Space on Start starts the game.
TEST_F(GameSelectTest, KeysSwitchTheTabsChooseOptionsAndStartTheGame) {
    TGameSelectForm* form = MakeForm();
    Frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame));
    ASSERT_EQ(QApplication::focusWidget(), form->ComboBox4);

    // The key goes to the list, not to the tabs, which shows that the switch works from inside a
    // page. The focus then moves to the first list of the new page.
    QTest::keyClick(form->ComboBox4, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(form->ActivePage(), QStringLiteral("0"));
    EXPECT_TRUE(form->TyCheckbox1->Checked());
    EXPECT_TRUE(form->ComboBox3->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), form->ComboBox3);
    QTest::keyClick(form->ComboBox3, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(form->ActivePage(), QStringLiteral("1"));

    // Of the two tabs the gallery is the left one and the bomber the right one, so Right leads
    // from TyCheckbox2 to TyCheckbox1.
    form->TyCheckbox2->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form->TyCheckbox2, Qt::Key_Right);
    EXPECT_EQ(form->ActivePage(), QStringLiteral("0"));
    EXPECT_EQ(QApplication::focusWidget(), form->TyCheckbox1); // the focus stays on the strip
    QTest::keyClick(form->TyCheckbox1, Qt::Key_Right);         // no tab further right
    EXPECT_EQ(form->ActivePage(), QStringLiteral("0"));
    QTest::keyClick(form->TyCheckbox1, Qt::Key_Left);
    EXPECT_EQ(form->ActivePage(), QStringLiteral("1"));
    EXPECT_TRUE(form->TyCheckbox2->Checked());
    EXPECT_FALSE(form->TyCheckbox1->Checked());
    // Tab moves the focus to the other tab without switching the page; Space then makes the
    // switch.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(form->TyCheckbox1, Qt::Key_Space);
    EXPECT_EQ(form->ActivePage(), QStringLiteral("0"));
    EXPECT_EQ(QApplication::focusWidget(), form->TyCheckbox1);
    QTest::keyClick(form->TyCheckbox1, Qt::Key_Left);
    ASSERT_EQ(form->ActivePage(), QStringLiteral("1"));

    // Up from the practised letters to every letter; Space on the field's option.
    form->RadioDone->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form->RadioDone, Qt::Key_Up);
    EXPECT_TRUE(form->RadioAll->isChecked());
    // An arrow key moves both the choice and the focus, so the group stays a single stop for Tab.
    EXPECT_EQ(QApplication::focusWidget(), form->RadioAll);
    form->RadioOther->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(form->RadioOther, Qt::Key_Space);
    EXPECT_TRUE(form->RadioOther->isChecked());
    // Entered after its option has been chosen; these letters come back as the scene's preferred
    // set.
    form->Edit4->setText(QStringLiteral("aeiou"));

    // Shift+Tab from the strip goes round to Start.
    form->TyCheckbox2->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form->TyCheckbox2, Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), form->TyButton3);
    QTest::keyClick(form->TyButton3, Qt::Key_Space);
    TGalleryView* view = Games->Gallery.data();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Shown, view);
    EXPECT_EQ(view->Scene()->AllowedLetters, "");
    EXPECT_EQ(view->Scene()->PreferredLetters, "aeiou");
    // The game was never played to its end, so Esc leads straight to the chooser without a top-ten
    // page.
    QTest::keyClick(Frame.windowHandle(), Qt::Key_Escape);
    SettleDeletes();
    EXPECT_EQ(Shown, form);
}

TEST_F(GameSelectTest, TheGalleryStartsWithEnterAndTheChooserReturnsAsItWasLeft) {
    TFakeClock clock;
    // Installed before the game is made, so that its scene runs on the fake time. Being declared
    // after the clock, it is undone before the clock is destroyed.
    TClockOverride override(clock);
    TGameSelectForm* form = MakeForm();
    form->ComboBox4->setCurrentIndex(0);
    form->RadioAll->setChecked(true);
    form->RadioOther->setChecked(true);
    form->Edit4->setText(QStringLiteral("aeiou"));
    form->Edit3->setText(QStringLiteral("zx"));

    QTest::keyClick(form->Edit3, Qt::Key_Return); // Enter in a field starts, as the default button did
    TGalleryView* view = Games->Gallery.data();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Shown, view);
    EXPECT_TRUE(form->isHidden());
    EXPECT_EQ(ReturnPage, form);
    // Valid as long as the view is; it is last used to play the game, before the Return that
    // leaves it.
    TGalleryScene* scene = view->Scene();
    const TGalleryLevel level = Games->GalleryConfig.Levels()[0];
    EXPECT_EQ(scene->ColCount, level.ColCnt);
    EXPECT_EQ(scene->MsPerChar, level.MaxTimePerChar);
    EXPECT_EQ(scene->ThemeArchivePath, Games->GalleryConfig.Themes()[0].ArchivePath);
    EXPECT_EQ(scene->AllowedLetters, "");
    EXPECT_EQ(scene->PreferredLetters, "aeiou");

    // Played to the end: the top-ten page follows.
    QWindow* window = Frame.windowHandle();
    ASSERT_NE(window, nullptr);
    QTest::keyClick(window, Qt::Key_Space);
    // Space starts the play. Without this check a game that never began would show up only as a
    // confusing failure in PlayToTheEnd.
    ASSERT_EQ(scene->State, TGalleryState::Running);
    gallerytest::PlayToTheEnd(*scene, clock, window);
    // The finished game waits for Return before it gives way to its top-ten page.
    QTest::keyClick(window, Qt::Key_Return);
    SettleDeletes();
    auto* top = qobject_cast<TGalleryTopTenForm*>(Shown.data());
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(form->isHidden());

    // Its OK: the chooser again, the same page in the state it was left in.
    const int sessionsBefore = SessionPages().count(QStringLiteral("wybór gry"));
    QTest::keyClick(top, Qt::Key_Return);
    SettleDeletes();
    ASSERT_FALSE(Form.isNull());
    EXPECT_EQ(Shown, form);
    EXPECT_FALSE(form->isHidden());
    EXPECT_EQ(form->ActivePage(), QStringLiteral("1"));
    EXPECT_EQ(form->ComboBox4->currentIndex(), 0);
    EXPECT_TRUE(form->RadioAll->isChecked());
    EXPECT_TRUE(form->RadioOther->isChecked());
    EXPECT_EQ(form->Edit4->text(), QStringLiteral("aeiou"));
    EXPECT_EQ(form->Edit3->text(), QStringLiteral("zx"));
    // Coming back into view is recorded as a new visit although the form is the same object.
    EXPECT_EQ(SessionPages().count(QStringLiteral("wybór gry")), sessionsBefore + 1);

    // A game left with Esc has no top-ten page: straight back to the chooser.
    ASSERT_TRUE(form->StartGame());
    ASSERT_NE(Games->Gallery.data(), nullptr);
    QTest::keyClick(window, Qt::Key_Escape);
    SettleDeletes();
    // The pointer clears itself when the deferred deletion of the view is delivered, not at the
    // key press.
    EXPECT_EQ(Games->Gallery.data(), nullptr);
    EXPECT_EQ(Shown, form);
    EXPECT_FALSE(form->isHidden());
}

} // namespace

// One level that cannot be played takes only its own start away: the chooser opens, the other
// levels start, and the bomber is still there.
// Bombs with a speed of 0 would never fall: that one difficulty is refused with a message that
// says so, the other two start.
TEST_F(GameSelectTest, ASpeedOfZeroRefusesOnlyItsOwnBomberLevel) {
    CopyBomber();
    const QString path = Dir.filePath(QStringLiteral("bomber/bomber.zlb"));
    // Archive members are collected in their original order with their full names, so the
    // rewritten archive differs from the shipped one just in levels.ini.
    std::vector<std::pair<std::string, std::string>> members;
    {
        TZLBArchive shipped;
        shipped.OpenFile(path);
        for (int i = 0; i < shipped.Count(); ++i) {
            const std::string name = shipped.GetEntry(i).EntryPath + shipped.GetEntry(i).EntryName;
            std::string data = shipped.Extract(name);
            if (name == "levels.ini") {
                // Finds the first "Speed=" and replaces up to the next comma, so "Speed=40,..."
                // would become "Speed=0,...". Later speeds in the file are left as they are.
                const size_t at = data.find("Speed=");
                ASSERT_NE(at, std::string::npos);
                data.replace(at, data.find(',', at) - at, "Speed=0");
            }
            members.push_back({name, data});
        }
    }
    // Written after the block above has ended, when the archive object reading the same path is
    // gone. The towns are not reloaded by hand afterwards: the test relies on the chooser and its
    // start to pick up the new file.
    gallerytest::WriteArchive(path, members);

    TGameSelectForm* form = MakeForm();
    QTest::mouseClick(form->TyCheckbox1, Qt::LeftButton, {}, QPoint(20, 20));
    form->RadioBomAll->setChecked(true);
    // Levels are counted from 1 here and in the message, while the list counts from 0, hence level
    // - 1 below.
    for (const int level : {1, 2, 3}) {
        SCOPED_TRACE(level);
        ModalTexts.clear();
        form->ComboBox3->setCurrentIndex(level - 1);
        EXPECT_EQ(form->StartGame(), level != 1);
        EXPECT_EQ(Games->Bomber.data() != nullptr, level != 1);
        EXPECT_EQ(ModalTexts, level == 1 ? QStringList{TranslateFormat(QStringLiteral("BomberBadSpeed"),
                                                                       {0, 1, QStringLiteral("levels.ini")})}
                                         : QStringList{});
        // A started game has to go before the next round, or its pointer would pass for a new one.
        // After the deletion Shown is null, so Show has nothing to hide and brings the chooser
        // back.
        delete Games->Bomber.data();
        Show(form);
    }
    EXPECT_NE(Translate("BomberBadSpeed"), QStringLiteral("BomberBadSpeed")); // the table's words
}

TEST_F(GameSelectTest, ABadGalleryLevelAbandonsOnlyItsOwnStart) {
    CopyBomber();
    WriteGallery(QStringLiteral("0"), QStringLiteral("t_pejzaze.zlb"));
    QFile xml(Dir.filePath(QStringLiteral("gallery/gallery.xml")));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    QByteArray text = xml.readAll();
    xml.close();
    text.replace("\"dwa\" MaxTimePerChar=\"1000\"", "\"dwa\" MaxTimePerChar=\"abc\"");
    // The closing Levels tag is part of the search text, so only the last level, "trzy", gets the
    // huge word count. "dwa" was given a time that is no number, and "jeden" stays playable.
    text.replace("WordsCnt=\"60\"/></Levels>", "WordsCnt=\"2000000000\"/></Levels>");
    ASSERT_TRUE(xml.open(QIODevice::WriteOnly | QIODevice::Truncate));
    xml.write(text);
    xml.close();

    PractiseThreeKeys();
    TGameSelectForm* form = MakeForm();
    // Creating the form does not reject the two bad values: all three levels are listed, and the
    // trouble appears at Start.
    EXPECT_EQ(Items(form->ComboBox4), (QStringList{"jeden", "dwa", "trzy"}));
    QTest::mouseClick(form->TyCheckbox2, Qt::LeftButton, {}, QPoint(20, 20));
    // Needed because the three practised keys alone would be refused before the level is looked
    // at.
    form->RadioAll->setChecked(true);
    // The playable level comes last: its game stays alive after the loop and would spoil the null
    // checks of the refused starts if it came earlier.
    const struct {
        int Level;
        bool Starts;
        const char* Told; // the start of what the player is told
    } cases[] = {
        {1, false, "does not contain a valid integer"}, {2, false, "gallery\\gallery.xml"}, {0, true, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Level);
        ModalTexts.clear();
        form->ComboBox4->setCurrentIndex(c.Level);
        EXPECT_EQ(form->StartGame(), c.Starts);
        EXPECT_EQ(Games->Gallery.data() != nullptr, c.Starts);
        if (c.Starts) {
            EXPECT_TRUE(ModalTexts.isEmpty()) << ModalTexts.join('|').toStdString();
        } else {
            ASSERT_EQ(ModalTexts.size(), 1);
            EXPECT_TRUE(ModalTexts[0].contains(QString::fromLatin1(c.Told))) << ModalTexts[0].toStdString();
        }
    }
    // Clears away the game started by the last case, so that the bomber is started from the
    // chooser in view.
    delete Games->Gallery.data();
    Show(form);
    QTest::mouseClick(form->TyCheckbox1, Qt::LeftButton, {}, QPoint(20, 20));
    form->RadioBomAll->setChecked(true);
    EXPECT_TRUE(form->StartGame());
    EXPECT_NE(Games->Bomber.data(), nullptr);
}

// The top-ten pages on a real database, and a whole gallery game started the way the frame starts
// it (direct start on the shipped gallery), finished, stored and listed.
#include "GalleryFixture.h"
#include "common/Clock.h"
#include "common/Cp1250.h"
#include "common/ProgramFolder.h"
#include "common/TextUtils.h"
#include "common/translations.h"
#include "games/GalleryConfig.h"
#include "games/GalleryGame.h"
#include "games/GalleryScene.h"
#include "games/TopTen.h"
#include "platform/DrawView.h"
#include "resources/ArchiveLoaders.h"
#include "resources/ZLIBArchive.h"
#include "store/Schema.h"
#include "support/FakeClock.h"
#include "support/PageTest.h"
#include "support/RawSql.h"
#include "ui/PageContext.h"
#include "ui/TyButton.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <set>

namespace {

// Runs the top-ten pages and the gallery game against a test database and a copy of the shipped
// gallery files. SetUp builds a TGameFrame on a shown Frame, and the page it hands over last is
// kept in Shown, which is how a test sees the game give way to its top-ten page. Scores go into
// the database through AppendScore, raw SQL or a played game, and are read back through Rows or
// TopList. Finished and Returns count the calls that tell the rest of the program that a game
// ended or a page was left. Deleted views go only when the posted events are sent, so tests that
// close a game do that before they look again.
class GamePagesTest : public TPageTest {
protected:
    // The order matters: the base prepares the folder and Context, the files are copied next, and
    // only then can the configuration be loaded from them.
    void SetUp() override {
        TPageTest::SetUp();
        // The shipped gallery with every theme and the dictionary in the test's program folder.
        QStringList names = {QStringLiteral("ty.zlb"), QStringLiteral("gallery/gallery.xml"),
                             QStringLiteral("gallery/interface.zlb")};
        // The themes are found by mask, so a newly shipped t_*.zlb is tested without a change
        // here.
        for (const QString& theme : QDir(ProgramDir() + QStringLiteral("/gallery"))
                                        .entryList({QStringLiteral("t_*.zlb")}, QDir::Files))
            names << QStringLiteral("gallery/") + theme;
        CopyFromProgram(names);
        Frame.resize(800, 600);
        // Showing the frame gives it the native window whose handle the tests send their keys to.
        Frame.show();
        Games.emplace(&Frame, Context, [this](QWidget* page) {
            Shown = page;
            page->show();
        });
        // Each test has a program folder of its own: the theme list is built anew.
        Games->GalleryConfig.Load();
        Games->GalleryConfig.LoadThemes();
    }
    void AddHooks(TNavigator& hooks) override {
        // Counts ended games, abandoned ones included.
        hooks.ExerciseFinished = [this] { ++Finished; };
    }
    void TearDown() override {
        // The game frame was built on the base's Context, so it goes before the base takes that
        // down.
        Games.reset();
        TPageTest::TearDown();
    }

    // Rows shown: name and score of every visible row, in order.
    static std::vector<std::pair<QString, QString>> Rows(const TTopTenForm& page) {
        std::vector<std::pair<QString, QString>> rows;
        // isHidden is true for a row the page itself has hidden, whereas isVisible would also be
        // false for every row of a page not on screen.
        for (size_t k = 0; k < 10; ++k)
            if (!page.Names[k]->isHidden())
                rows.push_back({page.Names[k]->text(), page.Scores[k]->text()});
        return rows;
    }

    QWidget Frame;
    // Optional because it can be built only once SetUp has Context ready, and so that TearDown can
    // destroy it early.
    std::optional<TGameFrame> Games;
    // Not owned, and not cleared when the page is deleted: it is valid only until that page goes.
    QWidget* Shown = nullptr;
    int Finished = 0;
};

TEST_F(GamePagesTest, ShippedGalleryHasLevelsAndThreeThemesOfWholePaintings) {
    const auto levels = Games->GalleryConfig.Levels();
    ASSERT_GE(levels.size(), 4u);
    for (size_t i = 1; i < levels.size(); ++i) { // from easy to hard
        // Neighbours may be equal, but no later level may allow more time per letter or have fewer
        // tiles.
        EXPECT_LE(levels[i].MaxTimePerChar, levels[i - 1].MaxTimePerChar);
        EXPECT_GE(levels[i].ColCnt * levels[i].RowCnt, levels[i - 1].ColCnt * levels[i - 1].RowCnt);
    }
    // The drawn landscapes and the two photograph themes, each under a name of its own.
    ASSERT_GE(Games->GalleryConfig.Themes().size(), 3u);
    std::set<std::string> themeNames;
    for (const TThemeItem& theme : Games->GalleryConfig.Themes()) {
        SCOPED_TRACE(theme.ArchivePath);
        EXPECT_FALSE(theme.ThemeName.empty());
        // insert reports false in second when the name is already in the set.
        EXPECT_TRUE(themeNames.insert(theme.ThemeName).second) << "two themes are called " << theme.ThemeName;
        TZLBArchive archive;
        archive.SetArchiveName(QString::fromStdString(theme.ArchivePath));
        ASSERT_NO_THROW(archive.Open());
        std::vector<std::string> lines;
        archive.LoadStrings(lines, Games->GalleryConfig.Param("TitlesFile"));
        const auto entries = PaintingEntries(lines);
        EXPECT_GE(entries.size(), 8u);
        for (const std::string& entry : entries) {
            SCOPED_TRACE(entry);
            QImage picture;
            // Fields are counted from 1: in "a.bmp=A" field 1 is the member's name and field 2 the
            // title.
            ASSERT_NO_THROW(LoadPictureFromArchive(picture, ExtractField(entry, '=', 1), archive));
            // This is the size of the play area that the scene divides into tiles.
            EXPECT_EQ(picture.size(), QSize(728, 486));
            EXPECT_FALSE(ExtractField(entry, '=', 2).empty());
        }
    }
    // Exactly one theme may be the default; none or two would both fail.
    EXPECT_EQ(std::count_if(Games->GalleryConfig.Themes().begin(), Games->GalleryConfig.Themes().end(),
                            [](const TThemeItem& t) { return t.IsDefault; }),
              1);
}

TEST_F(GamePagesTest, EmptyTablesShowNoGalleryRowsAndTenBomberPlaceholders) {
    TGalleryTopTenForm gallery(Context);
    gallery.show();
    // The gallery page hides the rows it has no score for, while the bomber page below fills them
    // with ".." and "0".
    EXPECT_TRUE(Rows(gallery).empty());
    TBomberTopTenForm bomber(Context);
    bomber.show();
    const auto rows = Rows(bomber);
    ASSERT_EQ(rows.size(), 10u);
    for (const auto& row : rows)
        EXPECT_EQ(row, std::make_pair(QStringLiteral(".."), QStringLiteral("0")));
    EXPECT_EQ(SessionPages(), (QStringList{QStringLiteral("TOP 10"), Translate("TOP10")}));
}

TEST_F(GamePagesTest, StoredGamesAreListedBestFirstAndOthersKeepPlaceholders) {
    const int ola = Db.AddStudent(QStringLiteral("Ola Żak"), QStringLiteral("W"));
    // The scores are added out of order and for two students, so insertion order or grouping by
    // student would not give the expected lists.
    Db.Dm->AppendScore(Schema::Gallery(), Db.Student, 120);
    Db.Dm->AppendScore(Schema::Gallery(), ola, 300);
    Db.Dm->AppendScore(Schema::Gallery(), Db.Student, 80);
    Db.Dm->AppendScore(Schema::Bomber(), ola, 55);
    Db.Dm->AppendScore(Schema::Bomber(), Db.Student, 70);
    Db.Dm->AppendScore(Schema::Bomber(), Db.Student, 10);
    TGalleryTopTenForm gallery(Context);
    gallery.show();
    EXPECT_EQ(Rows(gallery),
              (std::vector<std::pair<QString, QString>>{{QStringLiteral("Ola Żak"), QStringLiteral("300")},
                                                        {QStringLiteral("Ala"), QStringLiteral("120")},
                                                        {QStringLiteral("Ala"), QStringLiteral("80")}}));
    TBomberTopTenForm bomber(Context);
    // An abandoned bomber game shows its score on the page but is not in the table.
    bomber.SetScore(33);
    bomber.SetLevel(2);
    bomber.show();
    const auto rows = Rows(bomber);
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[0], std::make_pair(QStringLiteral("Ala"), QStringLiteral("70")));
    EXPECT_EQ(rows[1], std::make_pair(QStringLiteral("Ola Żak"), QStringLiteral("55")));
    EXPECT_EQ(rows[2], std::make_pair(QStringLiteral("Ala"), QStringLiteral("10")));
    // Three stored games take rows 0 to 2, which leaves seven placeholders.
    for (size_t k = 3; k < 10; ++k)
        EXPECT_EQ(rows[k], std::make_pair(QStringLiteral(".."), QStringLiteral("0")));
    EXPECT_EQ(bomber.ScoreLabel->text(), QStringLiteral("33"));
    EXPECT_EQ(bomber.LevelLabel->text(), QStringLiteral("2"));
    // A score whose student is gone is not listed.
    ASSERT_TRUE(TRawSql{*Db.Dm}.Student().Locate({{QStringLiteral("ID_STUDENT"), ola}}));
    TRawSql{*Db.Dm}.Student().Delete();
    // The list is read when the page is shown, so it has to be hidden and shown again to notice
    // the deletion.
    gallery.hide();
    gallery.show();
    // Ola's 300 drops out and Ala's 120 and 80 remain.
    EXPECT_EQ(Rows(gallery).size(), 2u);
}

// A shared database may hold what another program wrote: a score beyond the int range is never
// shown wrapped (a negative or wrong number at the top of the list); its row is left out and the
// rows below move up.
TEST_F(GamePagesTest, ScoresBeyondTheIntRangeAreLeftOut) {
    const int ola = Db.AddStudent(QStringLiteral("Ola Żak"), QStringLiteral("W"));
    const TRawSql sql(*Db.Dm);
    // Raw SQL is used because these values do not fit an int. Cut to 32 bits, 5000000000 would
    // show as 705032704 and 2147483648 as -2147483648. 2147483647 is the largest score that still
    // fits, and -5000000000 tests the lower end.
    for (const char* table : {"gallery", "bomber"})
        for (const auto& [student, score] : {std::pair<int, qlonglong>{Db.Student, 5000000000LL},
                                             {Db.Student, 2147483648LL},
                                             {ola, 2147483647LL},
                                             {Db.Student, 300},
                                             {ola, -5000000000LL}})
            sql.Write(QStringLiteral("INSERT INTO \"%1\" (\"ID_STUDENT\", \"SCORE\") VALUES (?, ?)")
                          .arg(QLatin1String(table)),
                      {student, score});
    // Two of the five rows of each table remain, still best first.
    const std::vector<std::pair<QString, QString>> expected = {
        {QStringLiteral("Ola Żak"), QStringLiteral("2147483647")},
        {QStringLiteral("Ala"), QStringLiteral("300")}};
    TGalleryTopTenForm gallery(Context);
    gallery.show();
    EXPECT_EQ(Rows(gallery), expected);
    TBomberTopTenForm bomber(Context);
    bomber.show();
    const auto rows = Rows(bomber);
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(std::vector(rows.begin(), rows.begin() + 2), expected);
    // The rows left out leave no gap: the placeholders start right after the two good scores.
    EXPECT_EQ(rows[2], std::make_pair(QStringLiteral(".."), QStringLiteral("0")));
}

TEST_F(GamePagesTest, OnlyTenRowsAndEnterReturns) {
    // Scores 0 to 11 are stored, so the best ten run from 11 down to 2, and 1 and 0 fall off the
    // end.
    for (int i = 0; i < 12; ++i)
        Db.Dm->AppendScore(Schema::Gallery(), Db.Student, i);
    // The page is a child of Frame, which owns it, and it can be visible only because Frame is
    // shown.
    auto* page = new TGalleryTopTenForm(Context, &Frame);
    page->show();
    ASSERT_TRUE(page->isVisible());
    const auto rows = Rows(*page);
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows.front().second, QStringLiteral("11"));
    EXPECT_EQ(rows.back().second, QStringLiteral("2"));
    QTest::keyClick(page, Qt::Key_Return);
    EXPECT_EQ(Returns, 1);
    EXPECT_TRUE(page->isHidden());
}

TEST_F(GamePagesTest, DirectStartPlaysAWholeGameToItsTopTenPage) {
    TFakeClock clock;
    // Installed before the game starts, so that all its times come from the fake clock, and in
    // force until the test's scope ends.
    TClockOverride override(clock);
    // The last two arguments are the indexes of the level and the theme, here the first of each.
    ASSERT_TRUE(StartGalleryGame(*Games, std::string(), std::string(), 0, 0));
    TGalleryView* view = Games->Gallery.data();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Shown, view);
    TGalleryScene* scene = view->Scene();
    const auto levels = Games->GalleryConfig.Levels();
    // The scene plays a grid side of 30 or more as 29, so this equality also relies on the first
    // level staying below 30.
    EXPECT_EQ(scene->Cols, levels[0].ColCnt);
    EXPECT_EQ(scene->Rows, levels[0].RowCnt);
    EXPECT_EQ(SessionPages().front(), QStringLiteral("galeria"));
    EXPECT_TRUE(view->PauseButton->isVisibleTo(view));
    // The button lies below the play area, whose last row is 38 + 486 - 1 = 523.
    EXPECT_EQ(view->PauseButton->geometry().topLeft(), QPoint(640, 541));

    // Keys reach the scene through the application, wherever the focus is.
    QWindow* window = Frame.windowHandle();
    ASSERT_NE(window, nullptr);
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_EQ(scene->State, TGalleryState::Running);
    gallerytest::PlayToTheEnd(*scene, clock, window);
    EXPECT_EQ(scene->State, TGalleryState::Finished);
    EXPECT_EQ(scene->RevealedPercent(), 100);
    const int score = scene->RoundedScore();
    // Each revealed tile adds the speed of its word, so a grid of 4 x 3 tiles would score 12 * 600
    // = 7200.
    EXPECT_EQ(score, scene->TileCount() * 600); // 100 ms a letter: 600 characters per minute
    // The score is in the database as soon as the last tile is done, before Enter closes the game.
    const auto stored = Db.Dm->TopList(Schema::Gallery());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].Score, score);

    QTest::keyClick(window, Qt::Key_Return);
    QApplication::processEvents(); // the scene goes after the key's handling
    // processEvents does not deliver deferred deletions when no event loop is running, so they are
    // sent explicitly; otherwise the view would still exist below.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Games->Gallery.data(), nullptr);
    // The frame has handed over a new page in the meantime, so Shown no longer points to the
    // deleted view.
    auto* top = qobject_cast<TGalleryTopTenForm*>(Shown);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->ScoreLabel->text(), QString::number(score));
    top->show();
    EXPECT_EQ(Rows(*top),
              (std::vector<std::pair<QString, QString>>{{QStringLiteral("Ala"), QString::number(score)}}));
    EXPECT_EQ(Finished, 1);
    // A finished game leads to its top-ten page, so nothing has returned yet; an abandoned one
    // returns at once.
    EXPECT_EQ(Returns, 0);
}

TEST_F(GamePagesTest, EscClosesTheGameWithoutAScoreAndReturns) {
    // -1 stands for a level or theme that was not chosen, and the game must start all the same.
    ASSERT_TRUE(StartGalleryGame(*Games, std::string(), std::string(), -1, -1));
    TGalleryView* view = Games->Gallery.data();
    ASSERT_NE(view, nullptr);
    QTest::keyClick(Frame.windowHandle(), Qt::Key_Space);
    EXPECT_EQ(view->Scene()->State, TGalleryState::Running);
    QTest::keyClick(Frame.windowHandle(), Qt::Key_Escape);
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Games->Gallery.data(), nullptr);
    EXPECT_EQ(Returns, 1);
    // An abandoned game also counts as an ended exercise, although no score is stored for it.
    EXPECT_EQ(Finished, 1);
    EXPECT_TRUE(Db.Dm->TopList(Schema::Gallery()).empty());
}

} // namespace

// Each case gives an argument list and the expected result, with -1 for a level or theme that is
// not set. A level or theme option alone is enough to start the game, and the options may come in
// either order. A value that is no number, or a negative one, still starts it but falls back to
// -1. Names must match in full, so neither "--galleryx" nor a bare "gallery" counts.
TEST(GalleryDirectStart, OptionsStartTheGameAndChooseLevelAndTheme) {
    struct Case {
        QStringList arguments;
        bool start;
        int level;
        int theme;
    } cases[] = {
        {{"typoria"}, false, -1, -1},
        {{"--gallery"}, false, -1, -1}, // the program's own name is no option
        {{"typoria", "--galleryx", "gallery"}, false, -1, -1},
        {{"typoria", "--gallery"}, true, -1, -1},
        {{"typoria", "--gallery", "--gallery-theme=2"}, true, -1, 2},
        {{"typoria", "--gallery-level=1"}, true, 1, -1},
        {{"typoria", "--gallery-theme=0", "--gallery-level=3"}, true, 3, 0},
        {{"typoria", "--gallery-theme=x", "--gallery-level=-2"}, true, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const TGalleryDirectStart direct = ParseGalleryDirectStart(c.arguments);
        EXPECT_EQ(direct.Start, c.start);
        EXPECT_EQ(direct.Level, c.level);
        EXPECT_EQ(direct.Theme, c.theme);
    }
}

TEST_F(GamePagesTest, ThemeChosenOnTheCommandLineGivesOneOfItsPaintings) {
    const auto& themes = Games->GalleryConfig.Themes();
    ASSERT_GE(themes.size(), 3u);
    // The number on the command line is the theme's place in Themes(), counted from 0, and each
    // one is tried.
    for (int index = 0; index < int(themes.size()); ++index) {
        const TGalleryDirectStart direct =
            ParseGalleryDirectStart({"typoria", QStringLiteral("--gallery-theme=%1").arg(index)});
        ASSERT_TRUE(StartGalleryGame(*Games, std::string(), std::string(), direct.Level, direct.Theme));
        TGalleryScene* scene = Games->Gallery.data()->Scene();
        EXPECT_EQ(scene->ThemeArchivePath, themes[size_t(index)].ArchivePath);
        // The title comes from this theme's titles member.
        TZLBArchive archive;
        // The titles are read again straight from the archive, so the scene's choice is checked
        // against the source and not against itself.
        archive.SetArchiveName(QString::fromStdString(themes[size_t(index)].ArchivePath));
        ASSERT_NO_THROW(archive.Open());
        std::vector<std::string> lines;
        archive.LoadStrings(lines, Games->GalleryConfig.Param("TitlesFile"));
        std::set<std::string> titles;
        for (const std::string& entry : PaintingEntries(lines))
            titles.insert(ExtractField(entry, '=', 2));
        // Which painting comes up is left open; its title only has to be among those of this
        // theme.
        EXPECT_EQ(titles.count(scene->PaintingTitle), 1u) << scene->PaintingTitle;
        // The game is closed and its view deleted before the next pass, so that Games->Gallery
        // then refers to the new game alone.
        scene->CloseScene();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

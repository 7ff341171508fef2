// The gallery game played whole under a fake clock: grid limits, all-correct and all-wrong games,
// the word's time limit, the first word, pause, closing, the word count and the word box colours.
#include "GalleryFixture.h"
#include "common/translations.h"
#include "platform/MsgSprite.h"

#include <QFontMetrics>
#include <QLocale>

using namespace gallerytest;

namespace {

// Plays grids on both sides of the limit of 29. Columns and rows are capped separately: 45 by 4
// becomes 29 by 4, while 29 by 1 and 4 by 4 pass unchanged.
TEST_F(GalleryFixture, GridOfThirtyOrMorePlaysAsTwentyNine) {
    struct Case {
        int cols, rows, playCols, playRows;
    } cases[] = {{30, 30, 29, 29}, {45, 4, 29, 4}, {29, 1, 29, 1}, {4, 4, 4, 4}};
    for (const Case& c : cases) {
        // Packs the case into one number for the failure text: 45 columns and 4 rows print as
        // 4504.
        SCOPED_TRACE(c.cols * 100 + c.rows);
        auto scene = MakeScene(c.cols, c.rows);
        ASSERT_TRUE(scene->Prepare());
        scene->NewGame();
        EXPECT_EQ(scene->Cols, c.playCols);
        EXPECT_EQ(scene->Rows, c.playRows);
        // The tile size is a whole-number quotient: 728 / 29 gives 25 and 486 / 29 gives 16.
        // Twenty-nine such tiles cover 725 by 464 pixels, and the remainder stays free at the
        // right and bottom.
        EXPECT_EQ(scene->TileWidth, 728 / c.playCols);
        EXPECT_EQ(scene->TileHeight, 486 / c.playRows);
        // The last tile of the grid still lies inside the play area.
        const QRect last = scene->TileRect(scene->TileCount() - 1);
        // QRect::right() and bottom() name the last pixel inside the rectangle, hence the 1 taken
        // from the limits.
        EXPECT_LE(last.right(), TGalleryScene::kAreaLeft + 728 - 1);
        EXPECT_LE(last.bottom(), TGalleryScene::kAreaTop + 486 - 1);
    }
}

// A level's time per letter at either end of the int range: a word's time stays in range and the
// clock counts it down without overflowing (a huge time simply never runs out).
TEST_F(GalleryFixture, ExtremeTimesPerLetterNeitherOverflowNorStopTheClock) {
    for (const int msPerChar : {2147483647, -2147483647 - 1}) {
        SCOPED_TRACE(msPerChar);
        auto scene = MakeScene(4, 4, msPerChar);
        ASSERT_TRUE(scene->Prepare());
        scene->NewGame();
        scene->KeyPress(Qt::Key_Space, QStringLiteral(" "));
        WaitForWord(*scene);
        const std::string first = scene->CurrentWord;
        EXPECT_LE(std::abs(scene->TimeLeft), (1 << 30) + 100); // one clock step past the bound
        Steps(*scene, 20);
        EXPECT_EQ(scene->State, TGalleryState::Running);
        EXPECT_LE(std::abs(scene->TimeLeft), (1 << 30) + 100); // one clock step past the bound
    }
}

TEST_F(GalleryFixture, EveryWordTypedRevealsThePaintingAfterSixteenWords) {
    auto scene = MakeScene();
    ASSERT_TRUE(scene->Prepare());
    EXPECT_EQ(scene->PaintingTitle, "Pierwszy obraz");
    scene->NewGame();
    // NewGame leaves the game paused, so a test has to press a key or call TogglePause before
    // words can come.
    EXPECT_EQ(scene->State, TGalleryState::Paused);
    scene->KeyPress(Qt::Key_Space, QStringLiteral(" "));
    EXPECT_EQ(scene->State, TGalleryState::Running);
    WaitForWord(*scene);
    int words = 0;
    std::vector<int> tiles;
    // The bound of 100 words turns a game that never finishes into a failed check instead of an
    // endless loop.
    while (scene->State == TGalleryState::Running && words < 100) {
        // Noted before typing, because the last letter of the word moves CurrentTile on to the
        // next word's tile.
        tiles.push_back(scene->CurrentTile);
        EXPECT_EQ(scene->Tiles[size_t(scene->CurrentTile)], Covered);
        // Loops over a copy: the last letter replaces CurrentWord, which would pull the string
        // from under the loop.
        for (char ch : std::string(scene->CurrentWord))
            Key(*scene, ch);
        ++words;
    }
    EXPECT_EQ(words, 16);
    EXPECT_EQ(scene->State, TGalleryState::Finished);
    EXPECT_EQ(scene->RevealedPercent(), 100);
    EXPECT_EQ(scene->TilesLost, 0);
    // std::unique finds only neighbouring duplicates, so the tiles are sorted first. It returns
    // the end iterator when there was nothing to drop.
    std::sort(tiles.begin(), tiles.end());
    EXPECT_EQ(std::unique(tiles.begin(), tiles.end()), tiles.end()); // every word on a new tile
    // Each word took 60 ms per letter: its speed is 1000 characters per minute.
    EXPECT_EQ(scene->RoundedScore(), 16000);
    // Stops here on a wrong count, since Saved[0] is read next. Sixteen words at 1000 each make
    // the 16000.
    ASSERT_EQ(Saved.size(), 1u);
    EXPECT_EQ(Saved[0], 16000);
    EXPECT_EQ(scene->CurrentTile, -1);
    // Only Enter, Esc and Space close a finished game; it was stored already.
    scene->KeyPress(Qt::Key_A, QStringLiteral("a"));
    EXPECT_TRUE(ClosedWith.empty());
    scene->KeyPress(Qt::Key_Return, QStringLiteral("\r"));
    ASSERT_EQ(ClosedWith.size(), 1u);
    EXPECT_EQ(ClosedWith[0], std::make_pair(true, 16000));
    // Closing hands over the score but does not store it a second time.
    EXPECT_EQ(Saved.size(), 1u);
}

// Gives each word one right and one wrong key, then follows the countdown until its tile is lost.
// Sixteen words on the 16 tiles end the game with nothing revealed.
TEST_F(GalleryFixture, OneWrongKeyPerWordLosesEveryTile) {
    auto scene = MakeScene();
    ASSERT_TRUE(scene->Prepare());
    scene->NewGame();
    scene->TogglePause();
    int words = 0;
    while (scene->State == TGalleryState::Running && words < 100) {
        WaitForWord(*scene);
        // Kept because the scene has moved on to another tile by the time the loss is checked.
        const int tile = scene->CurrentTile;
        Key(*scene, scene->CurrentWord[0]);
        Key(*scene, '#'); // wrong
        // The wrong key starts a countdown of five steps: four leave the tile covered and the
        // fifth loses it.
        EXPECT_EQ(scene->ErrorCountdown, 5);
        // Further keys are ignored until the tile is lost, right ones too.
        Key(*scene, scene->CurrentWord[1]);
        // NextPos counts from 1, so after one right letter it is 2. Neither the wrong key nor the
        // ignored one after it moves it on.
        EXPECT_EQ(scene->NextPos, 2);
        // One right key per word: in the third word words is still 2 and CorrectKeys is 3.
        EXPECT_EQ(scene->CorrectKeys, words + 1);
        Steps(*scene, 4);
        EXPECT_EQ(scene->Tiles[size_t(tile)], Covered);
        Steps(*scene, 1);
        EXPECT_EQ(scene->Tiles[size_t(tile)], Lost);
        ++words;
    }
    EXPECT_EQ(words, 16);
    EXPECT_EQ(scene->State, TGalleryState::Finished);
    EXPECT_EQ(scene->RevealedPercent(), 0);
    EXPECT_EQ(scene->TilesLost, 16);
    // A game without a single revealed tile is still stored, once, with the score 0.
    EXPECT_EQ(Saved, std::vector<int>{0});
}

// Frames last 40 ms here. Twenty paused ones must not count towards the 200 ms; after resuming,
// four frames make 160 ms and the fifth completes the wait.
TEST_F(GalleryFixture, FirstWordAppearsAfterTwoHundredMillisecondsOfFrames) {
    auto scene = MakeScene();
    ASSERT_TRUE(scene->Prepare());
    scene->NewGame();
    // Paused: frames pass, no word.
    for (int i = 0; i < 20; ++i)
        scene->Frame(1);
    EXPECT_TRUE(scene->CurrentWord.empty());
    scene->TogglePause();
    for (int i = 0; i < 4; ++i) // 160 ms
        scene->Frame(1);
    EXPECT_TRUE(scene->CurrentWord.empty());
    EXPECT_EQ(scene->CurrentTile, -1);
    scene->Frame(1); // 200 ms
    EXPECT_FALSE(scene->CurrentWord.empty());
    EXPECT_GE(scene->CurrentTile, 0);
    // Twenty-five frames have passed, but PlayTime holds the five running ones only: 5 * 40 = 200.
    EXPECT_EQ(scene->PlayTime, 200);
}

// Lets a word run out of time at 100 ms per letter. Its start tick serves as the sign of a change:
// while it stays the same, the word has not been replaced.
TEST_F(GalleryFixture, UntouchedWordMovesAfterItsTimeAndLeavesItsTileCovered) {
    auto scene = MakeScene(4, 4, 100);
    ASSERT_TRUE(scene->Prepare());
    scene->NewGame();
    scene->TogglePause();
    WaitForWord(*scene);
    const int64_t shown = scene->WordStartTick;
    const int tile = scene->CurrentTile;
    const int allowed = scene->WordLength * 100; // ms of running play
    // Division by 100 turns the allowed time into steps. A WordLength of 5 allows 500 ms, or five
    // steps; the word survives exactly that long and moves on the sixth.
    Steps(*scene, allowed / 100);
    EXPECT_EQ(scene->WordStartTick, shown) << "moved before its time";
    Steps(*scene, 1);
    EXPECT_GT(scene->WordStartTick, shown);
    EXPECT_EQ(scene->Tiles[size_t(tile)], Covered);
    // Running out of time neither reveals nor loses the tile, so it does not count as done and can
    // be used again.
    EXPECT_EQ(scene->TilesDone, 0);
    // Pausing stops the word's time.
    const int64_t second = scene->WordStartTick;
    scene->TogglePause();
    // Fifty steps would be enough for a word of 50 letters at this speed, so a clock still running
    // would show here.
    Steps(*scene, 50);
    EXPECT_EQ(scene->WordStartTick, second);
}

// Checks which keys wake a paused game: Enter and Shift do not, a letter does and is also taken as
// typed.
TEST_F(GalleryFixture, LetterWhilePausedResumesAndCounts) {
    auto scene = MakeScene();
    ASSERT_TRUE(scene->Prepare());
    scene->NewGame();
    scene->TogglePause();
    WaitForWord(*scene);
    scene->KeyPress(Qt::Key_F10, QString());
    EXPECT_EQ(scene->State, TGalleryState::Paused);
    // Must stop the test on null, as the message is dereferenced on the next line.
    ASSERT_NE(scene->Message(), nullptr);
    EXPECT_EQ(scene->Message()->Text, Translate("PAUSE"));
    // Enter does nothing while paused; a modifier alone neither.
    scene->KeyPress(Qt::Key_Return, QStringLiteral("\r"));
    scene->KeyPress(Qt::Key_Shift, QString());
    EXPECT_EQ(scene->State, TGalleryState::Paused);
    // A single key does two things: it resumes the game and counts as the word's first letter, so
    // no keystroke is lost after a pause.
    Key(*scene, scene->CurrentWord[0]);
    EXPECT_EQ(scene->State, TGalleryState::Running);
    EXPECT_EQ(scene->Message(), nullptr);
    EXPECT_EQ(scene->CorrectKeys, 1);
    EXPECT_EQ(scene->NextPos, 2);
}

// The overall speed under the letters keeps the program's "." whatever the default locale.
TEST_F(GalleryFixture, SpeedTextHasThePointInEveryLocale) {
    for (const QLocale& locale : {QLocale(QLocale::Polish, QLocale::Poland), QLocale::c()}) {
        QLocale::setDefault(locale);
        auto scene = MakeScene();
        ASSERT_TRUE(scene->Prepare());
        scene->NewGame();
        scene->KeyPress(Qt::Key_Space, QStringLiteral(" "));
        WaitForWord(*scene);
        Steps(*scene, 7); // 3 letters in this much game time give a speed with decimals
        for (char ch : std::string(scene->CurrentWord).substr(0, 3))
            Key(*scene, ch);
        // Shown before the third letter is judged: 2 letters in the game time so far.
        EXPECT_EQ(scene->SpeedText.toStdString(),
                  QString::asprintf("%.2f", 2 * 60000.0 / scene->PlayTime).toStdString())
            << locale.name().toStdString();
        EXPECT_TRUE(scene->SpeedText.contains(QLatin1Char('.'))) << scene->SpeedText.toStdString();
    }
    QLocale::setDefault(QLocale::system());
}

TEST_F(GalleryFixture, EscBeforeTheEndStoresNothing) {
    // The order matters: the test compares with stage >= Running, which takes in Typing as well.
    // Inside this test these names hide any of the same name outside.
    enum Stage { Idle, Paused, Running, Typing };
    for (Stage stage : {Idle, Paused, Running, Typing}) {
        SCOPED_TRACE(int(stage));
        // Saved and ClosedWith belong to the fixture and outlive one round, so they are emptied
        // before each stage.
        Saved.clear();
        ClosedWith.clear();
        auto scene = MakeScene();
        ASSERT_TRUE(scene->Prepare());
        // In the Idle stage the scene is closed after Prepare without any NewGame.
        if (stage != Idle)
            scene->NewGame();
        if (stage >= Running) {
            scene->TogglePause();
            WaitForWord(*scene);
        }
        // Typing finishes one whole word, so even a game with a tile already revealed must store
        // nothing when left early.
        if (stage == Typing)
            for (char ch : std::string(scene->CurrentWord))
                Key(*scene, ch);
        scene->KeyPress(Qt::Key_Escape, QString());
        EXPECT_TRUE(Saved.empty());
        ASSERT_EQ(ClosedWith.size(), 1u);
        // The first member of the pair is false for a game that was left and true for one played
        // to its end.
        EXPECT_FALSE(ClosedWith[0].first);
        EXPECT_TRUE(scene->Closed());
        EXPECT_FALSE(scene->FrameTimer().Enabled());
        EXPECT_EQ(Engine.Count(), 0);
        // A second close (a button after Esc) changes nothing.
        scene->CloseScene();
        EXPECT_EQ(ClosedWith.size(), 1u);
    }
}

TEST_F(GalleryFixture, ThirtyWordsAreEnoughTwentyNineAreNot) {
    for (int given : {30, 29, 0}) {
        SCOPED_TRACE(given);
        Messages.clear();
        // Set before Prepare, which asks for the words and decides whether there are enough.
        WordsGiven = given;
        auto scene = MakeScene();
        const bool ok = scene->Prepare();
        EXPECT_EQ(ok, given >= 30);
        EXPECT_EQ(Messages, ok ? std::vector<QString>{} : std::vector<QString>{QStringLiteral("ERR003")});
    }
}

TEST_F(GalleryFixture, ThemeWithoutPaintingsOrArchiveGivesNoGame) {
    WriteArchive(Dir.filePath("empty.zlb"), {{"titles.txt", "#ThemeName=Pusty\r\n# only a comment\r\n\r\n"}});
    auto scene = MakeScene();
    scene->ThemeArchivePath = Dir.filePath("empty.zlb").toStdString();
    EXPECT_FALSE(scene->Prepare());
    EXPECT_TRUE(scene->TitleList.empty());
    EXPECT_EQ(Messages, std::vector<QString>{QStringLiteral("GalleryNoPaintings")});

    Messages.clear();
    auto missing = MakeScene();
    missing->ThemeArchivePath = Dir.filePath("nothing.zlb").toStdString();
    EXPECT_FALSE(missing->Prepare());
    EXPECT_EQ(Messages.size(), 1u);

    // Titles padded with empty lines past the text bound: no game, and the file and archive named.
    Messages.clear();
    WriteArchive(Dir.filePath("padded.zlb"),
                 {{"titles.txt", "p1.bmp=Obraz\r\n" + std::string(size_t(zlb::MaxTextLines) + 1, '\n')},
                  {"p1.bmp", Bmp(728, 486, QColor(200, 180, 40))}});
    auto padded = MakeScene();
    padded->ThemeArchivePath = Dir.filePath("padded.zlb").toStdString();
    EXPECT_FALSE(padded->Prepare());
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("titles.txt (") + Dir.filePath("padded.zlb")))
        << Messages[0].toStdString();
}

// A picture whose header states more pixels than the bound (a few bytes that would decode to
// hundreds of megabytes) is never decoded: no game, and the student is told which file of which
// archive was refused.
TEST_F(GalleryFixture, PicturesBeyondTheBoundGiveNoGameAndNameTheirFile) {
    const auto stating = [](int w, int h) {
        std::string bmp = Bmp(8, 8, Qt::red);
        for (int i = 0; i < 4; ++i) {
            bmp[size_t(18 + i)] = char((w >> (8 * i)) & 0xFF);
            bmp[size_t(22 + i)] = char((h >> (8 * i)) & 0xFF);
        }
        return bmp;
    };
    TTranslations table;
    table.LoadFromStream("PictureTooLarge=Obraz %s w archiwum %s odrzucony.\n");
    Translations = &table;
    const struct {
        const char* What;
        const char* Archive;
        const char* Member;
        std::vector<std::pair<std::string, std::string>> Members;
    } cases[] = {
        {"a painting of 4000 x 4000",
         "theme.zlb",
         "p1.bmp",
         {{"titles.txt", "p1.bmp=Obraz\r\n"}, {"p1.bmp", stating(4000, 4000)}}},
        {"the frame of 8192 x 8192",
         "interface.zlb",
         "obrazytlo.bmp",
         {{"obrazytlo.bmp", stating(8192, 8192)}, {"bar.bmp", Bmp(60, 24, Qt::darkBlue)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        SetUp(); // the good archives again
        Messages.clear();
        const QString archive = Dir.filePath(QString::fromLatin1(c.Archive));
        WriteArchive(archive, c.Members);
        auto scene = MakeScene();
        EXPECT_FALSE(scene->Prepare());
        ASSERT_EQ(Messages.size(), 1u);
        EXPECT_TRUE(Messages[0].startsWith(
            QStringLiteral("Obraz %1 w archiwum %2 odrzucony.\n").arg(QLatin1String(c.Member), archive)))
            << Messages[0].toStdString();
    }
    Translations = nullptr;
}

TEST_F(GalleryFixture, RepeatStartsAfreshWithoutTheOldWord) {
    auto scene = MakeScene();
    ASSERT_TRUE(scene->Prepare());
    scene->NewGame();
    scene->TogglePause();
    WaitForWord(*scene);
    for (char ch : std::string(scene->CurrentWord))
        Key(*scene, ch);
    ASSERT_EQ(scene->TilesDone, 1);
    // Called in the middle of a running game. It clears the count, the score and the current tile,
    // and leaves the new game paused.
    scene->NewGame(); // the repeat button
    EXPECT_EQ(scene->TilesDone, 0);
    EXPECT_EQ(scene->Score, 0);
    EXPECT_EQ(scene->CurrentTile, -1);
    scene->TogglePause();
    // Resumes with no word on screen yet. The key has nothing to be compared with, so it is
    // neither right nor wrong and starts no countdown.
    Key(*scene, 'k');
    EXPECT_EQ(scene->CorrectKeys, 0);
    EXPECT_EQ(scene->ErrorCountdown, 0);
}

// The colours inside the word box after drawing.
struct BoxColours {
    // Pixel counts, not colour values.
    int red = 0, blue = 0, white = 0;
};

// Sorts the pixels of the box into three colours by wide thresholds. Blends at letter edges and
// dark background fall between them and are not counted: 150, 150, 150 belongs to none. Box
// coordinates are used directly as image pixels, which fits a surface of ratio 1.
BoxColours Colours(const TDrawSurface& surface, const QRect& box) {
    BoxColours c;
    // QRect::bottom() and right() lie inside the rectangle, so both loops include them.
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb p = surface.Image().pixel(x, y);
            if (qRed(p) > 180 && qGreen(p) < 80 && qBlue(p) < 80)
                ++c.red;
            else if (qBlue(p) > 180 && qRed(p) < 120)
                ++c.blue;
            else if (qRed(p) > 180 && qGreen(p) > 180 && qBlue(p) > 180)
                ++c.white;
        }
    return c;
}

TEST_F(GalleryFixture, WordBoxShowsTypedLettersBlueAndTheFailedOneRed) {
    auto scene = MakeScene();
    ASSERT_TRUE(scene->Prepare());
    scene->NewGame();
    scene->TogglePause();
    WaitForWord(*scene);
    // Cleared before each of the three drawings, so that the counts come from the latest one and
    // not from pixels left behind.
    Surface.Fill(0xFF000000);
    scene->DrawScene();
    const QRect box = scene->WordBoxRect();
    // An empty box would give zero counts, and the check for no red or blue would pass without
    // having looked at anything.
    ASSERT_FALSE(box.isEmpty());
    EXPECT_TRUE(QRect(36, 38, 728, 486).contains(box));
    BoxColours fresh = Colours(Surface, box);
    EXPECT_GT(fresh.white, 0);
    EXPECT_EQ(fresh.red + fresh.blue, 0);

    Key(*scene, scene->CurrentWord[0]);
    Surface.Fill(0xFF000000);
    scene->DrawScene();
    BoxColours typed = Colours(Surface, box);
    EXPECT_GT(typed.blue, 0);
    EXPECT_EQ(typed.red, 0);

    Key(*scene, '#');
    Surface.Fill(0xFF000000);
    scene->DrawScene();
    BoxColours failed = Colours(Surface, box);
    EXPECT_GT(failed.red, 0);
    // The failed letter turns red while the one typed before it keeps its blue.
    EXPECT_GT(failed.blue, 0);
}

TEST_F(GalleryFixture, RevealedTilesShowThePaintingThroughTheFrame) {
    auto scene = MakeScene(2, 2);
    ASSERT_TRUE(scene->Prepare());
    scene->NewGame();
    scene->Tiles[0] = Revealed;
    scene->Tiles[1] = Lost;
    // Writing to Tiles bypasses the counters, so they are set to match: two tiles done, one of
    // them lost. One revealed tile out of four gives the 25 percent.
    scene->TilesDone = 2;
    scene->TilesLost = 1;
    Surface.Fill(0xFF000000);
    scene->DrawScene();
    const QRect revealed = scene->TileRect(0);
    const QRect lost = scene->TileRect(1);
    EXPECT_EQ(Surface.Image().pixel(revealed.center()), qRgb(200, 180, 40));
    EXPECT_EQ(Surface.Image().pixel(lost.center()), qRgb(0, 0, 0));
    EXPECT_EQ(scene->RevealedPercent(), 25);
}

} // namespace

// On a surface of ratio 2 the frame and the painting come from their "@2x" members, sized in
// program pixels as the plain ones, and a revealed tile is copied pixel for pixel (not doubled).
TEST_F(GalleryFixture, AtRatioTwoThePicturesComeAtTwiceThePixelsAndTilesStaySharp) {
    QImage frame(1600, 1200, QImage::Format_RGB32);
    frame.fill(Qt::black);
    // The window for the painting at twice the size: 72 and 76 are twice 36 and 38, 1456 and 972
    // twice 728 and 486.
    for (int y = 76; y < 76 + 972; ++y)
        for (int x = 72; x < 72 + 1456; ++x)
            frame.setPixel(x, y, qRgb(0, 255, 0));
    // Columns of alternating colour, one device pixel wide: doubling would pair them up.
    QImage painting(1456, 972, QImage::Format_RGB32);
    for (int y = 0; y < painting.height(); ++y)
        for (int x = 0; x < painting.width(); ++x)
            painting.setPixel(x, y, x % 2 ? qRgb(200, 30, 30) : qRgb(30, 30, 200));
    WriteArchive(Dir.filePath("interface.zlb"), {{"obrazytlo.bmp", Bmp(800, 600, Qt::black)},
                                                 {"obrazytlo@2x.bmp", BmpOf(frame)},
                                                 {"bar.bmp", Bmp(60, 24, Qt::darkBlue)}});
    WriteArchive(Dir.filePath("theme.zlb"), {{"titles.txt", "#ThemeName=Próba\r\np1.bmp=Obraz\r\n"},
                                             {"p1.bmp", Bmp(728, 486, QColor(200, 180, 40))},
                                             {"p1@2x.bmp", BmpOf(painting)}});
    // Replaced before the scene is made, so that Prepare already loads its pictures for ratio 2.
    Surface = TDrawSurface(TDrawSurface::kWidth, TDrawSurface::kHeight, 2);
    auto scene = MakeScene(2, 2);
    ASSERT_TRUE(scene->Prepare());
    scene->NewGame();

    const TPictureItem* frameItem = scene->Images().Find("obrazytlo.bmp");
    const TPictureItem* paintingItem = scene->Images().Find("Painting");
    const TPictureItem* bar = scene->Images().Find("bar.bmp"); // no 2x member: the plain one
    ASSERT_TRUE(frameItem && paintingItem && bar);
    EXPECT_EQ(frameItem->Picture.devicePixelRatio(), 2.0);
    EXPECT_EQ(QSize(frameItem->Width(), frameItem->Height()), QSize(800, 600));
    EXPECT_EQ(paintingItem->Picture.devicePixelRatio(), 2.0);
    // Pattern 3 of a 2 by 2 grid is the second column of the second row: it starts at 728 / 2 =
    // 364 and 486 / 2 = 243, in program pixels despite the larger picture.
    EXPECT_EQ(paintingItem->PatternRect(3), QRect(364, 243, 364, 243));
    EXPECT_EQ(bar->Picture.devicePixelRatio(), 1.0);
    EXPECT_EQ(bar->PatternW(), 20);

    scene->Tiles[3] = Revealed;
    Surface.Fill(0xFF000000);
    scene->DrawScene();
    const QRect tile = scene->TileRect(3); // program pixels
    EXPECT_EQ(tile, QRect(36 + 364, 38 + 243, 364, 243));
    const QImage& shown = Surface.Image();
    ASSERT_EQ(shown.size(), QSize(1600, 1200));
    // The tile's centre is 581, 402 in program pixels, so 1162, 804 on the surface. Less the
    // offset of 72, 76 that is column 1090 of the painting, an even and therefore blue one.
    const QPoint at = tile.center() * 2;
    EXPECT_EQ(shown.pixel(at), painting.pixel(at - QPoint(72, 76)));
    EXPECT_EQ(shown.pixel(at + QPoint(1, 0)), painting.pixel(at + QPoint(1, 0) - QPoint(72, 76)));
    // Columns 1162 and 1163 share one program pixel. A doubled picture would give both the same
    // colour; a sharp one shows blue beside red.
    EXPECT_NE(shown.pixel(at), shown.pixel(at + QPoint(1, 0)));
    // Tile 0 stays covered: black through the green of the frame.
    EXPECT_EQ(shown.pixel(scene->TileRect(0).center() * 2), qRgb(0, 0, 0));
}

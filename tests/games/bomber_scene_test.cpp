// The bomber game played under a fake clock: the level table and town layouts, the key order,
// points high and low, the penalty floor, the key queue, landings razing a building, the end of
// the town, Esc, level-ups and their rounding, and letter sets without bombs.
#include "BomberFixture.h"
#include "common/Cp1250.h"
#include "common/TextUtils.h"
#include "platform/MsgSprite.h"
#include "support/FuzzReplay.h"

#include <functional>
#include <set>
#include <zlib.h>

using namespace bombertest;

namespace {

// Plain keys are kept as integers, while the delta keys are percentages turned into factors of 1 +
// p / 100: 20 becomes 1.2 and -20 becomes 0.8.
TEST(BomberLevels, PercentagesBecomeFactorsAndANonIntegerStopsTheStart) {
    std::vector<std::string> lines;
    for (const std::string& line : SplitLines(LevelsIni({{"Speed", " 90 ,120,$10"}})))
        lines.push_back(line);
    const auto rows = ParseBomberLevels(lines);
    // Blanks around a number are ignored, and a leading "$" marks a hexadecimal number, so "$10"
    // reads as 16.
    EXPECT_EQ(rows[0].Speed, 90);
    EXPECT_EQ(rows[2].Speed, 16); // "$10"
    EXPECT_DOUBLE_EQ(rows[1].SpeedDelta, 1.2);
    EXPECT_DOUBLE_EQ(rows[2].IntervalDelta, 0.8);
    EXPECT_EQ(rows[1].Interval, 1500);
    EXPECT_EQ(rows[2].LevelCount, 8);
    EXPECT_EQ(rows[0].ErrorScore, 0);

    // The four faults are a letter, a missing third value, a decimal fraction and an empty value.
    // Each is put in a different key, so the check is seen to cover more than one of them.
    for (const auto& bad : std::vector<std::map<std::string, std::string>>{{{"BombsMax", "2,x,4"}},
                                                                           {{"LevelCount", "3,5"}},
                                                                           {{"MaxTime", "1.5,2,3"}},
                                                                           {{"Interval", ""}}}) {
        SCOPED_TRACE(bad.begin()->first);
        EXPECT_THROW(ParseBomberLevels(SplitLines(LevelsIni(bad))), EBomberConvertError);
    }
}

// Extreme values of the game's files: held to the int range, or refused with the file's name.
TEST(BomberLevels, ExtremeValuesSaturateAndBombsThatNeverFallAreRefused) {
    TTranslations table;
    table.LoadFromStream("BomberBadSpeed=speed %d, level %d, file %s\n");
    Translations = &table;
    // Only the level whose bombs stand still is refused; the others stay playable.
    const struct {
        const char* Speed;
        int Level;
        const char* Message;
    } stills[] = {{"0,40,55", 1, "speed 0, level 1, file levels.ini"},
                  {"28,-5,55", 2, "speed -5, level 2, file levels.ini"}};
    for (const auto& c : stills) {
        SCOPED_TRACE(c.Speed);
        const auto rows = ParseBomberLevels(SplitLines(LevelsIni({{"Speed", c.Speed}})));
        for (int level = 1; level <= 3; ++level)
            EXPECT_EQ(BomberLevelRefusal(rows[size_t(level - 1)], level),
                      level == c.Level ? QString::fromLatin1(c.Message) : QString())
                << level;
    }
    Translations = nullptr;
    const auto rows = ParseBomberLevels(SplitLines(LevelsIni({{"SpeedDelta", "2147483647,-2147483648,0"}})));
    EXPECT_DOUBLE_EQ(rows[0].SpeedDelta, 21474837.47);
    EXPECT_DOUBLE_EQ(rows[1].SpeedDelta, -21474835.48);

    const TTownLayout town =
        ParseTownLayout(SplitLines("#,1\r\n@,x,2147483647,1\r\np.bmp,2147483647,2147483647\r\n"));
    ASSERT_EQ(town.Fault, TTownFault::None);
    EXPECT_EQ(town.Slots[0].IntactRoof, 2147483647);
}

TEST(BomberTownLayout, FaultsAreFoundAndAGoodLayoutKeepsItsColumns) {
    const TTownLayout good = ParseTownLayout(SplitLines(kTownIni));
    ASSERT_EQ(good.Fault, TTownFault::None);
    ASSERT_EQ(good.Slots.size(), 2u);
    // The intact roof is the sum of the two numbers on the "@" line, 300 + 100, whereas a stage
    // keeps its picture's top as it is written.
    EXPECT_EQ(good.Slots[0].IntactRoof, 400);
    ASSERT_EQ(good.Slots[0].Stages.size(), 2u);
    EXPECT_EQ(good.Slots[0].Stages[1].Member, "a1.bmp");
    EXPECT_EQ(good.Slots[0].Stages[1].Y, 400);

    std::string eleven = "#,1\r\n@,x,1,2\r\n";
    for (int i = 0; i < 11; ++i)
        eleven += "p.bmp,1,1\r\n";
    // A fault that belongs to one line gives that line, counted from 1. One that shows only when
    // the whole text has been read gives 0, as a wrong column count does. A missing "#" line gives
    // 0 too, but one that comes after the first column is reported at its own line.
    const struct Case {
        std::string text;
        TTownFault fault;
        int line;
    } cases[] = {
        {eleven, TTownFault::None, 0},
        {eleven + "p.bmp,1,1\r\n", TTownFault::TooManyPictures, 14},
        {"#,3\r\n@,x,1,2\r\np.bmp,1,1\r\n@,y,1,2\r\n", TTownFault::CountMismatch, 0},
        {"#,1\r\n@,x,1,2\r\np.bmp,1,1\r\n@,y,1,2\r\nq.bmp,1,1\r\n", TTownFault::CountMismatch, 0},
        {"@,x,1,2\r\np.bmp,1,1\r\n", TTownFault::NoCount, 0},
        {"@,x,1,2\r\n#,1\r\np.bmp,1,1\r\n", TTownFault::NoCount, 2},
        {"#,1\r\np.bmp,1,1\r\n@,x,1,2\r\n", TTownFault::StageBeforeSlot, 2},
        {"#,1\r\n@,x,1,2\r\np.bmp,1,y\r\n", TTownFault::BadNumber, 3},
        {"#,two\r\n", TTownFault::BadNumber, 1},
        {"#,1\r\n@,x,1,2\r\n", TTownFault::NoBuildings, 0},
        {"#,0\r\n", TTownFault::NoBuildings, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TTownLayout layout = ParseTownLayout(SplitLines(c.text));
        EXPECT_EQ(layout.Fault, c.fault);
        EXPECT_EQ(layout.FaultLine, c.line);
    }
}

TYPORIA_FUZZ_ENTRY(ReplayBomberLevels);
TYPORIA_FUZZ_ENTRY(ReplayTown);

// The inputs kept from fuzzing "levels.ini" and "town.ini" (the shipped files, bombs that stand
// still, extreme numbers, broken layouts) keep the readers' rules.
TEST(BomberFiles, InputsKeptFromFuzzingKeepTheReadersRules) {
    ReplayFuzzCorpus(QString::fromUtf8(TYPORIA_FUZZ_CORPUS_BOMBER_LEVELS), ReplayBomberLevels);
    ReplayFuzzCorpus(QString::fromUtf8(TYPORIA_FUZZ_CORPUS_TOWN), ReplayTown);
}

TEST_F(BomberFixture, TownListLeavesOutBadTownsAndSaysWhy) {
    WriteTown("town_mismatch.zlb", "name=Zła\r\nGround=500\r\n", "#,3\r\n@,x,1,2\r\na0.bmp,1,1\r\n");
    WriteTown("town_ground.zlb", "name=Bez ziemi\r\nGround=dół\r\n", kTownIni);
    WriteTown("Town_Harbour.ZLB", "name=Port\r\nGround=480\r\n", kTownIni);
    WriteTown("other.zlb", "name=Poza maską\r\nGround=480\r\n", kTownIni);
    QFile(Dir.filePath("bomber/town_broken.zlb")).open(QIODevice::WriteOnly); // empty: no archive
    // town.ini padded with empty lines past the text bound: left out, and said with the file's name.
    WriteTown("town_padded.zlb", "name=Puste\r\nGround=500\r\n",
              kTownIni + std::string(size_t(zlb::MaxTextLines) + 1, '\n'));
    const std::vector<QString> refused = ReloadTowns();
    ASSERT_EQ(TownList().size(), 2u);
    EXPECT_EQ(TownList()[0].TownName, "Port");
    EXPECT_EQ(TownList()[0].Ground, 480);
    EXPECT_FALSE(TownList()[0].IsDefault);
    EXPECT_EQ(TownList()[1].TownName, cp1250::Encode(u"Próbne"));
    EXPECT_TRUE(TownList()[1].IsDefault); // "DefTown" compared without case
    EXPECT_EQ(QString::fromStdString(TownList()[1].ArchivePath), Dir.filePath("bomber/town_test.zlb"));
    ASSERT_EQ(refused.size(), 2u);
    EXPECT_TRUE(refused[0].contains(QStringLiteral("town_mismatch.zlb")));
    EXPECT_TRUE(refused[0].contains(Translate("BomberTownCountMismatch")));
    EXPECT_TRUE(refused[1].contains(QStringLiteral("town_padded.zlb")));
    EXPECT_TRUE(refused[1].contains(QStringLiteral("town.ini"))) << refused[1].toStdString();
}

TEST_F(BomberFixture, StartWaitsForSpaceWithTheTownAndThePointsOfTheLetters) {
    auto scene = Start("ab", "b");
    EXPECT_EQ(scene->State, TBomberState::WaitingStart);
    // The second part is the set of allowed letters; the preferred letter "b" does not appear in
    // it.
    EXPECT_EQ(Sessions, std::vector<QString>{Translate("bomber") + "|ab"});
    ASSERT_NE(scene->Message(), nullptr);
    EXPECT_EQ(scene->Message()->Text, Translate("press space"));
    EXPECT_TRUE(scene->FrameTimer().Enabled());
    EXPECT_TRUE(scene->Shown());
    ASSERT_EQ(scene->SlotCount, 2);
    // Columns stand side by side from the left edge, each as wide as its pictures, so the second
    // begins where the 100 pixels of the first end.
    EXPECT_EQ(scene->Slots[1].X, 100);
    EXPECT_EQ(scene->Slots[1].Width, 120);
    EXPECT_EQ(scene->Slots[0].RoofLine(), 400);
    EXPECT_EQ(scene->TotalStages, 3);
    EXPECT_EQ(scene->Ground, 500);
    EXPECT_EQ(scene->LetterCount, 2);
    // Points grow with the number of letters: 2 letters at 100 percent give 2.0 for an early bomb,
    // and at 50 percent 1.0 for a late one. With the single letter of most tests here they are 1.0
    // and 0.5.
    EXPECT_DOUBLE_EQ(scene->EarlyPoints, 2.0);
    EXPECT_DOUBLE_EQ(scene->LatePoints, 1.0);
    EXPECT_DOUBLE_EQ(scene->Penalty, 1.0); // ErrorScore 0 gives 1
    EXPECT_FALSE(scene->SoundAvailable);   // no sound device here

    // Nothing is released while waiting, however long.
    FakeClock.Advance(10000);
    // Ten seconds are five release intervals of this row, so a timer that ran while waiting would
    // have dropped a bomb by now.
    Frames(*scene, 10);
    EXPECT_TRUE(Bombs().empty());
    // With every letter allowed, the count is the town's pictures (three stages and the background).
    auto all = Start("", "");
    EXPECT_EQ(all->LetterCount, 4);
}

// The table gives, for a state and a key, what happens and whether the character that follows the
// key is swallowed. A swallowed character never reaches the key queue, which is what keeps a pause
// from costing points.
TEST_F(BomberFixture, KeysActInTheirOrderInEveryState) {
    enum Expect { Same, ToRunning, ToPaused, Closes };
    const struct Case {
        TBomberState from;
        int key;
        Expect expect;
        bool swallow;
    } cases[] = {
        {TBomberState::WaitingStart, Qt::Key_Space, ToRunning, true},
        {TBomberState::WaitingStart, Qt::Key_Return, ToRunning, true},
        {TBomberState::WaitingStart, Qt::Key_F10, Same, true},
        {TBomberState::WaitingStart, Qt::Key_Escape, Closes, false},
        {TBomberState::Running, Qt::Key_Space, ToPaused, true},
        {TBomberState::Running, Qt::Key_Pause, ToPaused, true},
        {TBomberState::Running, Qt::Key_Return, Same, false},
        {TBomberState::Running, Qt::Key_Escape, Closes, false},
        {TBomberState::Paused, Qt::Key_F10, ToRunning, true},
        {TBomberState::Paused, Qt::Key_Return, Same, false},
        {TBomberState::GameOver, Qt::Key_Space, Closes, true},
        {TBomberState::GameOver, Qt::Key_Enter, Closes, false},
        {TBomberState::GameOver, Qt::Key_A, Same, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.from)) + " key " + std::to_string(c.key));
        // The scene of the case before has been destroyed by now, so nothing it recorded can be
        // counted for this one.
        ClosedWith.clear();
        auto scene = Start();
        // The state is set directly, without the steps that normally lead to it, so a case depends
        // on the key handling alone.
        scene->State = c.from;
        scene->KeyDown(c.key);
        // Closing leaves the state as it was, so such a case is told from one where nothing
        // happens by the ClosedWith list.
        const TBomberState expected = c.expect == ToRunning  ? TBomberState::Running
                                      : c.expect == ToPaused ? TBomberState::Paused
                                                             : c.from;
        EXPECT_EQ(scene->State, expected);
        EXPECT_EQ(scene->SwallowChar, c.swallow);
        EXPECT_EQ(ClosedWith.size(), c.expect == Closes ? 1u : 0u);
        if (c.expect == ToRunning) {
            EXPECT_EQ(scene->Message(), nullptr);
        }
    }
}

TEST_F(BomberFixture, SpaceNeverTypesAndEnterWhilePlayingIsAWrongKey) {
    auto scene = Running();
    EXPECT_TRUE(scene->KeyQueue.empty());
    // The first press pauses and the second goes on, so an even number of presses must end in the
    // running state with nothing queued.
    for (int i = 0; i < 2; ++i) { // pause and go on again
        scene->KeyDown(Qt::Key_Space);
        scene->KeyChar(' ');
    }
    EXPECT_EQ(scene->State, TBomberState::Running);
    EXPECT_TRUE(scene->KeyQueue.empty());
    scene->KeyDown(Qt::Key_Return);
    // Enter has no meaning while playing and is not swallowed, so its character goes into the
    // queue like a typed letter. The next frame judges it, and as no bomb carries it, it counts as
    // wrong.
    scene->KeyChar('\r');
    EXPECT_EQ(scene->KeyQueue, std::deque<int>{'\r'});
    Frames(*scene, 1);
    EXPECT_EQ(scene->WrongKeys, 1);

    // Pausing shows "PAUSE" once no other message is up; keys typed then are not queued.
    scene->KeyDown(Qt::Key_Pause);
    // The message is put up by a frame and not by the key itself, so one frame has to pass before
    // it can be read.
    Frames(*scene, 1);
    ASSERT_NE(scene->Message(), nullptr);
    EXPECT_EQ(scene->Message()->Text, Translate("PAUSE"));
    scene->KeyDown(Qt::Key_A);
    // The key before it was not swallowed; it is the paused state that keeps this letter out of
    // the queue.
    scene->KeyChar('a');
    EXPECT_TRUE(scene->KeyQueue.empty());
    scene->TogglePause();
    EXPECT_EQ(scene->Message(), nullptr);
}

TEST_F(BomberFixture, ABombShotAboveHalfItsFallEarnsEarlyPointsAtOrBelowLatePoints) {
    auto scene = Running();
    // Row 1 raises the level after three shots, and the level bonus would then be added to the
    // points measured for the third case.
    scene->BombsLeft = 100; // no level-up in between
    // Column 0: roof 400, bomb 16 high: half = (400 - 16) div 2 = 192.
    const struct Case {
        int y;
        double points;
    } cases[] = {{-16, 1.0}, {191, 1.0}, {192, 0.5}, {300, 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        TBombeSprite* bomb = Bomb(*scene, 0);
        // The points depend on Y at the moment of the key. At 191 the bomb is above the half line
        // of 192 and earns 1.0; at 192 it has reached the line and earns 0.5. At -16 it is still
        // just above the screen and can already be shot.
        bomb->Y = bomb->FallY = c.y;
        const double before = scene->Score;
        // HandleKey judges the key at once, past the queue and without a frame, so the bomb cannot
        // move between being placed and being hit.
        scene->HandleKey('a');
        EXPECT_DOUBLE_EQ(scene->Score - before, c.points);
        EXPECT_EQ(bomb->Phase, TBombPhase::Exploding);
        Frames(*scene, 10); // the explosion passes
    }
    EXPECT_EQ(scene->ShotBombs, 4);
}

TEST_F(BomberFixture, PenaltiesNeverGoBelowTheScoreTheLevelStartedWith) {
    auto scene = Running();
    // A wrong key is counted even when there is nothing to take away: the score is already at the
    // floor of 0.
    scene->HandleKey('b'); // no bomb at all
    EXPECT_EQ(scene->WrongKeys, 1);
    EXPECT_EQ(scene->Score, 0);
    Bomb(*scene, 0)->Y = 0;
    scene->HandleKey('a');
    EXPECT_DOUBLE_EQ(scene->Score, 1.0);
    // This key takes the one point earned above, from 1 to 0. The next is wrong as well, because
    // an exploding bomb no longer answers to its letter, but the score stays at 0.
    scene->HandleKey('A'); // case counts: no "A" bomb falls
    scene->HandleKey('a'); // the bomb is exploding already
    EXPECT_EQ(scene->WrongKeys, 3);
    EXPECT_EQ(scene->Score, 0);

    // On level 2 the floor is the score the level began with.
    while (scene->Level < 2) {
        Bomb(*scene, 1)->Y = 0;
        scene->HandleKey('a');
    }
    const double floor = scene->LevelStartScore;
    EXPECT_DOUBLE_EQ(floor, 2.0 + 10.0); // two more early bombs and the level bonus
    // This bomb lifts the score from 12 to 13. Three wrong keys at one point each would bring it
    // to 10, but the penalty stops at the 12 the level began with.
    Bomb(*scene, 1)->Y = 0;
    scene->HandleKey('a');
    for (int i = 0; i < 3; ++i)
        scene->HandleKey('b');
    EXPECT_DOUBLE_EQ(scene->Score, floor);
}

TEST_F(BomberFixture, OneKeyDestroysOnlyTheFirstOfTwoBombsWithItsLetter) {
    auto scene = Running();
    // The bombs are at the same height and the one released first is in the right-hand column, so
    // the order of release decides here and not the column.
    TBombeSprite* first = Bomb(*scene, 1);
    TBombeSprite* second = Bomb(*scene, 0);
    scene->KeyChar('a');
    scene->KeyChar('a');
    // No bomb carries "b", so this key must be the one counted as wrong. It also shows that the
    // queue is emptied from the front, since both bombs are hit before it.
    scene->KeyChar('b');
    Frames(*scene, 1); // one key a frame
    EXPECT_EQ(first->Phase, TBombPhase::Exploding);
    EXPECT_EQ(second->Phase, TBombPhase::Falling);
    EXPECT_EQ(scene->KeyQueue.size(), 2u);
    Frames(*scene, 1);
    EXPECT_EQ(second->Phase, TBombPhase::Exploding);
    EXPECT_EQ(scene->WrongKeys, 0);
    Frames(*scene, 1);
    EXPECT_EQ(scene->WrongKeys, 1);
    EXPECT_EQ(scene->ShotBombs, 2);
}

TEST_F(BomberFixture, BombsAreReleasedByTheIntervalUpToBombsMax) {
    auto scene = Running("a");
    // One millisecond short of the interval of 2000 nothing may fall; the next millisecond
    // completes it, so reaching the interval is enough.
    FakeClock.Advance(1999);
    Frames(*scene, 1);
    EXPECT_TRUE(Bombs().empty());
    FakeClock.Advance(1);
    Frames(*scene, 1);
    ASSERT_EQ(Bombs().size(), 1u);
    EXPECT_EQ(Bombs()[0]->Letter, 'a');
    FakeClock.Advance(2000);
    Frames(*scene, 1);
    // A third interval has passed, but two bombs are still in the air and row 1 allows no more, so
    // this frame releases none.
    FakeClock.Advance(2000);
    Frames(*scene, 1);
    EXPECT_EQ(scene->LiveBombs, 2); // BombsMax of row 1
    EXPECT_EQ(Bombs().size(), 2u);
    // Exact case wins: the letter "A" falls as "A", not as the "a" found first.
    auto upper = Running("A");
    FakeClock.Advance(2000);
    Frames(*upper, 1);
    // Both scenes put their sprites into the same engine, so the bomb just released is read from
    // the back of the list.
    ASSERT_FALSE(Bombs().empty());
    EXPECT_EQ(Bombs().back()->Letter, 'A');
}

TEST_F(BomberFixture, KLandingsRazeABuildingAndTheRuinStillCostsPoints) {
    auto scene = Running();
    // The floor is kept at 0 and the score put at 10, so that each landing can take its full
    // point.
    scene->Score = scene->LevelStartScore = 0;
    scene->Score = 10; // points to lose
    // A QImage shares its pixels until one copy is changed, so this one keeps the undamaged town
    // when a landing later paints into the scene's picture.
    const QImage before = scene->Background()->Picture;

    TBombeSprite* first = Bomb(*scene, 0);
    // The bomb is centred over its column: (100 - 10) / 2 = 45.
    EXPECT_EQ(first->X, 45);
    const int firstFall = FramesUntilLanded(*scene, first);
    EXPECT_GT(firstFall, 0);
    EXPECT_EQ(first->Phase, TBombPhase::Exploding);
    EXPECT_EQ(scene->Slots[0].Stage, 1);
    EXPECT_EQ(scene->DestroyedStages, 1);
    EXPECT_EQ(scene->GroundHits, 1);
    EXPECT_DOUBLE_EQ(scene->Score, 9);
    // An intact building: the mid explosion at the bomb's landing line (roof 400 - 16).
    ASSERT_EQ(Explosions().size(), 1u);
    EXPECT_EQ(Explosions()[0]->Width, 30);
    EXPECT_EQ(Explosions()[0]->Y, 384);
    // The explosion is centred on the bomb and wider than it, so it starts to the left: 45 - 10 =
    // 35.
    EXPECT_EQ(Explosions()[0]->X, 45 + (10 - 30) / 2);
    // The stage picture is drawn into the town picture once: green from y 400.
    const QImage after = scene->Background()->Picture;
    EXPECT_EQ(before.pixel(50, 410), qRgb(20, 60, 120));
    EXPECT_EQ(after.pixel(50, 410), qRgb(0, 200, 0));
    EXPECT_EQ(after.pixel(150, 410), qRgb(20, 60, 120)); // the other column untouched
    // From now on bombs fall to the roof line of the picture just drawn, 400 + 20, and no longer
    // to the intact roof.
    EXPECT_EQ(scene->Slots[0].RoofLine(), 420);
    // The explosion has to be over before the next bomb, or the list of explosions would still
    // hold the old one.
    Frames(*scene, 20);

    TBombeSprite* second = Bomb(*scene, 0);
    FramesUntilLanded(*scene, second);
    EXPECT_EQ(scene->Slots[0].Stage, 0);
    EXPECT_EQ(scene->DestroyedStages, 2);
    // A damaged one: the big explosion stands on the ground line.
    ASSERT_FALSE(Explosions().empty());
    EXPECT_EQ(Explosions().back()->Y, 500 - 40);
    // The second picture starts at 440 and is drawn over the first, so this point is now red where
    // the background was.
    EXPECT_EQ(scene->Background()->Picture.pixel(50, 445), qRgb(200, 0, 0));
    Frames(*scene, 20);

    TBombeSprite* third = Bomb(*scene, 0);
    // It falls further, to the razed roof line 450.
    EXPECT_EQ(FramesUntilLanded(*scene, third), firstFall + (450 - 400) / 4);
    EXPECT_EQ(scene->Slots[0].Stage, 0);
    EXPECT_EQ(scene->DestroyedStages, 2);
    EXPECT_EQ(scene->GroundHits, 3);
    // Three landings cost one point each, 10 - 3 = 7. The third hits a building with nothing left
    // to destroy, so the penalty is tied to the landing and not to the damage.
    EXPECT_DOUBLE_EQ(scene->Score, 7);
    // Two of the three stages are gone, but the other column still stands, so the game goes on and
    // no score is saved.
    EXPECT_EQ(scene->State, TBomberState::Running);
    EXPECT_TRUE(Saved.empty());
}

TEST_F(BomberFixture, TheGameEndsWithTheLastStageEvenWhileBombsFallAndClosesOnce) {
    auto scene = Running();
    scene->Score = 5;
    scene->Slots[0].Stage = 0; // column 0 razed already
    // This count must agree with the stage set by hand above: the game ends when it reaches the 3
    // of TotalStages, which one more landing now brings about.
    scene->DestroyedStages = 2;
    TBombeSprite* last = Bomb(*scene, 1);
    TBombeSprite* high = Bomb(*scene, 0);
    high->Y = high->FallY = -200; // still high up when the town falls
    FramesUntilLanded(*scene, last);
    EXPECT_EQ(scene->State, TBomberState::GameOver);
    // The landing that ends the game is charged before the score is saved, 5 - 1 = 4.
    EXPECT_EQ(Saved, std::vector<int>{4});
    ASSERT_NE(scene->Message(), nullptr);
    EXPECT_EQ(scene->Message()->Text, Translate("GAME OVER"));
    // The bomb in the air stands still; keys are not judged.
    const double y = high->Y;
    scene->KeyChar('a');
    Frames(*scene, 5);
    EXPECT_EQ(high->Y, y);
    EXPECT_TRUE(scene->KeyQueue.empty());
    EXPECT_TRUE(ClosedWith.empty());

    // Enter leaves at once; nothing more is stored or shown afterwards.
    scene->KeyDown(Qt::Key_Return);
    ASSERT_EQ(ClosedWith.size(), 1u);
    EXPECT_EQ(ClosedWith[0], std::make_pair(1, 4));
    EXPECT_TRUE(scene->Closed());
    // Closing removes the sprites from the engine, so the two bomb pointers must not be used from
    // here on.
    EXPECT_EQ(Engine.Count(), 0);
    EXPECT_EQ(scene->LiveBombs, 0);
    // These frames run well past the time the message would have stayed, so a second close from it
    // would show up in the counts below.
    Frames(*scene, 200);
    scene->KeyDown(Qt::Key_Escape);
    scene->CloseScene();
    EXPECT_EQ(ClosedWith.size(), 1u);
    EXPECT_EQ(Saved.size(), 1u);
}

TEST_F(BomberFixture, GameOverMessageClosesTheSceneAfterAHundredFrames) {
    auto scene = Running();
    scene->Slots[0].Stage = 0;
    scene->Slots[1].Stage = 1;
    scene->DestroyedStages = 2;
    // The helper stops on the frame in which the bomb lands and the message goes up, so the
    // hundred frames are counted from the next one.
    FramesUntilLanded(*scene, Bomb(*scene, 1));
    ASSERT_EQ(scene->State, TBomberState::GameOver);
    Frames(*scene, 99);
    EXPECT_TRUE(ClosedWith.empty());
    Frames(*scene, 1);
    EXPECT_EQ(ClosedWith.size(), 1u);
    EXPECT_FALSE(scene->FrameTimer().Enabled());
    // The score was saved when the game ended; closing by the message does not save it again.
    EXPECT_EQ(Saved.size(), 1u);
}

TEST_F(BomberFixture, EscDuringPlayShowsTheScoreAndLevelButStoresNothing) {
    auto scene = Running();
    // Three early bombs earn 3 points and complete the level, which adds 10. The next, below the
    // half line at 192, earns 0.5, so the score is 13.5 when Esc is pressed.
    for (int i = 0; i < 3; ++i) {
        Bomb(*scene, 0)->Y = 0;
        scene->HandleKey('a');
    }
    Bomb(*scene, 1)->Y = 300;
    scene->HandleKey('a');
    ASSERT_EQ(scene->Level, 2);
    scene->KeyDown(Qt::Key_Escape);
    ASSERT_EQ(ClosedWith.size(), 1u);
    EXPECT_EQ(ClosedWith[0], std::make_pair(2, 14)); // 3 + 10 + 0.5 rounded half to even
    EXPECT_TRUE(Saved.empty());
    EXPECT_FALSE(scene->Shown());
    EXPECT_EQ(Engine.Count(), 0);
}

TEST_F(BomberFixture, LevelsSpeedUpShortenTheIntervalAndRoundHalvesToEven) {
    WriteBomberArchive(LevelsIni({{"SpeedDelta", "10,10,10"}, {"IntervalDelta", "-10,-10,-10"}}));
    auto scene = Running();
    // The keys typed below are "a", so this bomb cannot be hit by them; if it goes off, the
    // level-up did it.
    TBombeSprite* falling = Bomb(*scene, 1, 'b');
    const struct Step {
        int level;
        double speed;
        int interval;
        // The number of bombs is worked out from the first count of 3 for each level. Going on
        // from the rounded 4 would give 6 on level 3, not 7.
        int bombs; // Round(1.5^L x 3): 4.5 -> 4, 6.75 -> 7
    } steps[] = {{2, 110, 1800, 4}, {3, 121, 1620, 7}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.level);
        while (scene->Level < s.level) {
            Bomb(*scene, 0)->Y = 0;
            scene->HandleKey('a');
        }
        // The speed is multiplied by 1.1 at each level, which is not exact in binary, so it is
        // compared with a tolerance.
        EXPECT_NEAR(scene->Speed, s.speed, 1e-9);
        EXPECT_EQ(scene->Interval, s.interval);
        EXPECT_EQ(scene->BombsLeft, s.bombs);
        ASSERT_NE(scene->Message(), nullptr);
        EXPECT_EQ(scene->Message()->Text, Translate("LEVEL") + " " + QString::number(s.level));
        // The floor for penalties is taken after the bonus has been added, so a wrong key on the
        // new level cannot eat into the bonus.
        EXPECT_EQ(scene->LevelStartScore, scene->Score);
    }
    // Every bomb on the screen went off with the first level-up, without points.
    EXPECT_EQ(falling->Phase, TBombPhase::Exploding);
    // Seven bombs are shot, three on level 1 and four on level 2, with a bonus of 10 after each:
    // 27. The "b" bomb adds nothing.
    EXPECT_DOUBLE_EQ(scene->Score, 3 + 10 + 4 + 10);
}

// Points and level-ups from the largest values levels.ini can hold: the counts stop at the ends of
// the int range instead of overflowing.
TEST_F(BomberFixture, ExtremeLevelValuesHoldTheirCountsInRange) {
    WriteBomberArchive(LevelsIni({{"LevelDelta", "2147483647,2147483647,2147483647"},
                                  {"IntervalDelta", "2147483647,2147483647,2147483647"},
                                  {"Interval", "2147483647,2147483647,2147483647"},
                                  {"BombScore1", "2147483647,2147483647,2147483647"},
                                  {"ErrorScore", "2147483647,2147483647,2147483647"},
                                  {"LevelScore", "2147483647,2147483647,2147483647"}}));
    auto scene = Running("ab"); // two letters: every product with the letter count leaves the int range
    EXPECT_DOUBLE_EQ(scene->EarlyPoints, 42949672.94);
    EXPECT_DOUBLE_EQ(scene->Penalty, 42949672.94);
    while (scene->Level < 2) {
        Bomb(*scene, 0, 'a')->Y = 0;
        scene->HandleKey('a');
    }
    EXPECT_EQ(scene->BombsLeft, 64424512); // 21474837.47 x 3
    EXPECT_EQ(scene->Interval, 2147483647);
    EXPECT_EQ(scene->RoundedScore(), 2147483647);
}

TEST_F(BomberFixture, AWaitingBombThatTouchesAnotherGoesOffWithoutPoints) {
    auto scene = Running();
    TBombeSprite* a = Bomb(*scene, 0);
    TBombeSprite* b = Bomb(*scene, 0);
    // Both are in the same column at the same height, so they overlap fully. The pause then holds
    // them still while frames go on checking for contact.
    a->Y = b->Y = 100;
    scene->TogglePause();
    Frames(*scene, 1);
    // The first goes off on the second; the second then touches nothing that takes part.
    EXPECT_EQ(a->Phase, TBombPhase::Exploding);
    EXPECT_EQ(b->Phase, TBombPhase::Falling);
    EXPECT_EQ(b->Y, 100);
    EXPECT_EQ(scene->Score, 0);
    EXPECT_EQ(scene->ShotBombs, 0);
    Frames(*scene, 10);
    // The exploded bomb has left the count, and the other still waits in the air.
    EXPECT_EQ(scene->LiveBombs, 1);
}

TEST_F(BomberFixture, LettersWithoutBombsAreRefusedAtTheStart) {
    LoadBomberLevels();
    const struct Case {
        // One letter with a picture is enough, as "xya" shows. "B" has no picture of its own but
        // is accepted through the "b" one, so case is ignored when no exact match exists. An empty
        // set stands for every letter.
        std::string allowed;
        bool starts;
    } cases[] = {{"xyz", false}, {"xya", true}, {"", true}, {"B", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.allowed);
        Errors.clear();
        TBomberScene scene(Surface, Engine, Device, Services(), Random);
        scene.Params = BomberLevels()[0];
        scene.Params.AllowedLetters = c.allowed;
        EXPECT_EQ(scene.StartGame(), c.starts);
        EXPECT_EQ(Errors,
                  c.starts ? std::vector<QString>{} : std::vector<QString>{Translate("BomberNoBombImages")});
    }
    // No bomb pictures at all: even every letter is refused.
    WriteBomberArchive(LevelsIni(), ImageListBytes({}));
    // The archive now holds a bomb list without items. The empty set of allowed letters, which
    // started the game above, finds nothing to use here.
    auto empty = std::make_unique<TBomberScene>(Surface, Engine, Device, Services(), Random);
    empty->Params = BomberLevels()[0];
    EXPECT_FALSE(empty->StartGame());
    // A town archive gone since the list was built: the archive's error, and no game.
    WriteBomberArchive(LevelsIni());
    // The list of towns is not built again, so it still names the archive, and the start fails
    // only when it tries to open it.
    QFile::remove(Dir.filePath("bomber/town_test.zlb"));
    Errors.clear();
    auto gone = std::make_unique<TBomberScene>(Surface, Engine, Device, Services(), Random);
    gone->Params = BomberLevels()[0];
    EXPECT_FALSE(gone->StartGame());
    EXPECT_EQ(Errors.size(), 1u);
    EXPECT_FALSE(gone->Shown());
    EXPECT_FALSE(gone->FrameTimer().Enabled());
    // A broken level table stops the start with its conversion error.
    WriteBomberArchive(LevelsIni({{"Speed", "fast,1,1"}}));
    // The error comes from loading the table, before a scene exists, so whoever loads it has to
    // catch it.
    EXPECT_THROW(LoadBomberLevels(), EBomberConvertError);
}

// Pictures and image-list items stating more pixels than the bound, and a list stated larger than
// any member may be: never decoded or inflated, and the start says which file of which archive.
TEST_F(BomberFixture, PicturesBeyondTheBoundStopTheStartNamingTheirFile) {
    // One bomb of 10 x 16 whose header is made to state w x h, its checksum made to fit.
    const auto listStating = [](int w, int h) {
        std::vector<std::unique_ptr<TPictureItem>> items;
        items.push_back(Item("a", 10, 16, 1, QColor(90, 90, 90)));
        std::string bytes = ImageListBytes(std::move(items));
        const size_t at = 8 + 4 + 2 + 1; // magic, count, name length, "a"
        bytes[at] = char(w & 0xFF), bytes[at + 1] = char(w >> 8);
        bytes[at + 2] = char(h & 0xFF), bytes[at + 3] = char(h >> 8);
        bytes[at + 4] = bytes[at], bytes[at + 5] = bytes[at + 1]; // pattern = the whole picture
        bytes[at + 6] = bytes[at + 2], bytes[at + 7] = bytes[at + 3];
        bytes.resize(bytes.size() - 4);
        const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size()));
        for (int i = 0; i < 4; ++i)
            bytes += char((crc >> (8 * i)) & 0xFF);
        return bytes;
    };
    std::string bmp = Bmp(8, 8, Qt::red);
    for (int i = 0; i < 4; ++i)
        bmp[size_t(18 + i)] = char((8192 >> (8 * i)) & 0xFF), bmp[size_t(22 + i)] = bmp[size_t(18 + i)];
    const QString bomber = Dir.filePath("bomber/bomber.zlb");
    const QString town = Dir.filePath("bomber/town_test.zlb");
    const struct {
        const char* What;
        std::function<void()> Write;
        QString Key, Member, Archive, Detail;
    } cases[] = {
        {"a bomb picture of 4096 x 2048", [&] { WriteBomberArchive(LevelsIni(), listStating(4096, 2048)); },
         "PictureTooLarge", "BOMBS.DXG", bomber, "4096x2048 pixels is too large"},
        {"bombs stated larger than a member may be",
         [&] { WriteBomberArchive(LevelsIni(), std::string(size_t(zlb::MaxMemberBytes) + 1, '\0')); },
         "MemberTooLarge", "BOMBS.DXG", bomber, "is too large"},
        {"a town background of 8192 x 8192",
         [&] {
             WriteArchive(town,
                          {{"town.txt", cp1250::Encode(QStringLiteral("name=Próbne\r\nGround=500\r\n"))},
                           {"town.ini", kTownIni},
                           {"background.bmp", bmp},
                           {"a0.bmp", Bmp(100, 60, QColor(200, 0, 0))},
                           {"a1.bmp", Bmp(100, 40, QColor(0, 200, 0))},
                           {"b0.bmp", Bmp(120, 30, QColor(200, 200, 0))}});
         },
         "PictureTooLarge", "background.bmp", town, "8192x8192 pixels is too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        WriteBomberArchive(LevelsIni());
        WriteTown("town_test.zlb", "name=Próbne\r\nGround=500\r\n", kTownIni);
        c.Write();
        LoadBomberLevels();
        Errors.clear();
        TBomberScene scene(Surface, Engine, Device, Services(), Random);
        scene.Params = BomberLevels()[0];
        EXPECT_FALSE(scene.StartGame());
        EXPECT_FALSE(scene.Shown());
        ASSERT_EQ(Errors.size(), 1u);
        EXPECT_TRUE(Errors[0].startsWith(TranslateFormat(c.Key, {c.Member, c.Archive}) + QLatin1Char('\n')))
            << Errors[0].toStdString();
        EXPECT_TRUE(Errors[0].contains(c.Detail)) << Errors[0].toStdString();
    }
}

} // namespace

namespace {

TEST_F(BomberFixture, ShippedTownsAllStartWithEveryDifficultyAndPolishLetters) {
    // From here the levels, towns and bombs come from the real program folder and not from the
    // small archives. TearDown resets the folder, and the next SetUp builds the list of towns
    // again.
    SetProgramFolder(qEnvironmentVariable("TYPORIA_PROGRAM_DIR"));
    EXPECT_TRUE(ReloadTowns().empty());
    // The four waves are sound files the wave list takes (playing them needs a device).
    TZLBArchive sounds;
    sounds.SetArchiveName(ProgramFolderPath(QStringLiteral("bomber\\sound.zlb")));
    ASSERT_NO_THROW(sounds.Open());
    TWaveList waves(Device);
    for (const char* wave : {"exp0.wav", "exp1.wav", "exp2.wav", "error0.wav"})
        EXPECT_TRUE(waves.LoadFromArchive(sounds, wave)) << wave;
    ASSERT_GE(TownList().size(), 3u);
    EXPECT_EQ(
        std::count_if(TownList().begin(), TownList().end(), [](const TTownItem& t) { return t.IsDefault; }),
        1);
    // In cp1250 each of these letters is one byte, so the scene sees one letter per character,
    // which UTF-8 would not give.
    const std::string polish = cp1250::Encode(u"aąbcćdeęfghijklłmnńoóprsśtuwyzźżAĄĆĘŁŃÓŚŹŻ0123456789");
    for (int town = 0; town < int(TownList().size()); ++town)
        for (int row = 1; row <= 3; ++row) {
            SCOPED_TRACE(TownList()[size_t(town)].TownName + " " + std::to_string(row));
            LoadBomberLevels();
            // The scene lives for one round of the loop, so it is destroyed before the next one
            // uses the same surface and engine.
            TBomberScene scene(Surface, Engine, Device, Services(), Random);
            scene.Params = BomberLevels()[size_t(row - 1)];
            scene.Params.AllowedLetters = polish;
            scene.Params.TownIndex = town;
            ASSERT_TRUE(scene.StartGame()) << (Errors.empty() ? "" : Errors.back().toStdString());
            EXPECT_GE(scene.SlotCount, 6);
            // Columns are laid out from the left without gaps, so the right edge of the last one
            // shows whether the whole town fits the 800 pixels of the window.
            EXPECT_LE(scene.Slots.back().X + scene.Slots.back().Width, 800);
            // Polish letters have codes above 127, which a signed char would turn into negative
            // numbers, so the loop reads them as unsigned.
            for (const unsigned char ch : polish)
                EXPECT_NE(scene.BombImage(ch), nullptr) << int(ch);
            // The panel lies under the town and the texts on it.
            ASSERT_NE(scene.Background(), nullptr);
            // Together the two pictures must reach the window's height of 600, or a gap would show
            // between the town and the panel.
            EXPECT_GE(scene.Background()->Picture.height() +
                          scene.ILInterface.Find("panel")->Picture.height(),
                      600);
        }
}

// On a surface of ratio 2 the town, its stages and the bombs come from their "@2x" members (a list
// without one, the plain list), sized in program pixels as at ratio 1; a landing draws its stage
// into the town picture over exactly the program pixels it covers at ratio 1.
TEST_F(BomberFixture, AtRatioTwoDamageChangesTheSameProgramPixelsAsAtOne) {
    // A stage picture with a see-through strip on its left, which the damage must leave alone.
    const auto stage = [](int ratio) {
        // Black is the see-through colour. The strip is 20 program pixels wide at either ratio, so
        // 80 of the 100 columns of pixels should change the town.
        QImage img(100 * ratio, 40 * ratio, QImage::Format_RGB32);
        img.fill(QColor(0, 200, 0));
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < 20 * ratio; ++x)
                img.setPixel(x, y, qRgb(0, 0, 0));
        return BmpOf(img);
    };
    // This replaces the fixture's town in place, so the list made in SetUp still points at it.
    // "b0.bmp" gets no "@2x" member, so at ratio 2 the town mixes both kinds of picture.
    WriteArchive(Dir.filePath("bomber/town_test.zlb"),
                 {{"town.txt", "name=Test\r\nGround=500\r\n"},
                  {"town.ini", kTownIni},
                  {"background.bmp", Bmp(800, 520, QColor(20, 60, 120))},
                  {"background@2x.bmp", Bmp(1600, 1040, QColor(20, 60, 120))},
                  {"a0.bmp", Bmp(100, 60, QColor(200, 0, 0))},
                  {"a0@2x.bmp", Bmp(200, 120, QColor(200, 0, 0))},
                  {"a1.bmp", stage(1)},
                  {"a1@2x.bmp", stage(2)},
                  {"b0.bmp", Bmp(120, 30, QColor(200, 200, 0))}});
    std::vector<std::unique_ptr<TPictureItem>> bombs2x;
    for (const char* letter : {"a", "b", "A"})
        bombs2x.push_back(Item(letter, 10, 16, 2, QColor(90, 90, 90), 2));
    WriteBomberArchive(LevelsIni(), std::string(), ImageListBytes(std::move(bombs2x)));

    // Three entries let the ratio serve as the index; entry 0 is not used.
    std::set<std::pair<int, int>> changed[3];
    int devicePixels[3] = {0, 0, 0};
    for (const int ratio : {1, 2}) {
        SCOPED_TRACE(ratio);
        // The surface has to be replaced before the scene is made, because the start picks the
        // members by its ratio. The scene of the first round is already gone.
        Surface = TDrawSurface(TDrawSurface::kWidth, TDrawSurface::kHeight, ratio);
        auto scene = Running();
        const TPictureItem* bomb = scene->BombImage('a');
        ASSERT_NE(bomb, nullptr);
        EXPECT_EQ(bomb->Picture.devicePixelRatio(), ratio);
        EXPECT_EQ(QSize(bomb->PatternW(), bomb->PatternH()), QSize(10, 16));
        EXPECT_EQ(bomb->PatternCount(), 2);
        // This list has no "@2x" member in the archive, so the plain one is used on either
        // surface.
        EXPECT_EQ(scene->ILMidExplosion.Item(0)->Picture.devicePixelRatio(), 1.0);
        EXPECT_EQ(scene->Background()->Picture.devicePixelRatio(), ratio);
        EXPECT_EQ(QSize(scene->Background()->Width(), scene->Background()->Height()), QSize(800, 520));
        EXPECT_EQ(scene->Slots[0].Width, 100);
        EXPECT_EQ(scene->Slots[1].X, 100);

        const QImage before = scene->Background()->Picture;
        TBombeSprite* b = Bomb(*scene, 0);
        FramesUntilLanded(*scene, b);
        ASSERT_EQ(scene->Slots[0].Stage, 1);
        const QImage after = scene->Background()->Picture;
        ASSERT_EQ(after.size(), before.size());
        EXPECT_EQ(after.devicePixelRatio(), ratio);
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                if (after.pixel(x, y) != before.pixel(x, y)) {
                    // Dividing by the ratio turns device pixels into program pixels. At ratio 2
                    // four neighbours fall on the same pair, which the set keeps once, so the sets
                    // of both ratios can be compared.
                    changed[ratio].insert({x / ratio, y / ratio});
                    ++devicePixels[ratio];
                }
    }
    // The stage picture less its see-through strip: 80 x 40 program pixels from (20, 400).
    EXPECT_EQ(changed[1].size(), 80u * 40u);
    ASSERT_FALSE(changed[1].empty());
    EXPECT_EQ(*changed[1].begin(), std::make_pair(20, 400));
    EXPECT_EQ(changed[2], changed[1]);
    // The sets would be equal even if just one of the four device pixels in a program pixel had
    // changed. The count rules that out: 4 x 3200 = 12800.
    EXPECT_EQ(devicePixels[2], 4 * devicePixels[1]);
}

} // namespace

TYPORIA_FUZZ_ENTRY(ReplayBomberConfig);

// The inputs kept from fuzzing "config.ini" (the shipped file, masks leading out through "..", a
// link or nothing) keep the reader's rules.
TEST(BomberFiles, ConfigInputsKeptFromFuzzingKeepTheTownMaskInside) {
    ReplayFuzzCorpus(QString::fromUtf8(TYPORIA_FUZZ_CORPUS_BOMBER_CONFIG), ReplayBomberConfig);
}

// A bomber program folder of small archives (levels, config, image lists, panel, towns), a fake
// clock, a fixed random seed and recording services: whole games run in microseconds.
//
// The town "town_test.zlb": column 0 is 100 pixels wide with two stage pictures (intact roof 400,
// then roofs 420 and 450), column 1 is 120 wide with one (roof 455); the ground line is at 500.
#pragma once

#include "GalleryFixture.h"
#include "common/Cp1250.h"
#include "common/ProgramFolder.h"
#include "common/translations.h"
#include "games/BomberScene.h"
#include "platform/ImageListFile.h"
#include "resources/ZLIBArchive.h"
#include "support/FakeClock.h"

#include <QDir>
#include <map>

namespace bombertest {

using gallerytest::Bmp;
using gallerytest::BmpOf;
using gallerytest::WriteArchive;

// Patterns of patternW x patternH program pixels; at `ratio` 2 the picture has twice the pixels.
inline std::unique_ptr<TPictureItem> Item(const std::string& name, int patternW, int patternH, int patterns,
                                          QColor colour, int ratio = 1) {
    // The patterns lie side by side in one row, and PatternWidth and PatternHeight stay in program
    // pixels at either ratio. For 10 x 16 with 2 patterns, ratio 1 gives a 20 x 16 picture and
    // ratio 2 gives 40 x 32, still read as two patterns.
    auto item = std::make_unique<TPictureItem>();
    item->Name = name;
    QImage picture(patternW * patterns * ratio, patternH * ratio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(colour);
    item->Picture = picture;
    item->PatternWidth = patternW;
    item->PatternHeight = patternH;
    item->Transparent = true;
    item->TransparentColor = 0;
    return item;
}

// The list is taken by value because the items are unique pointers: callers move it in, and the
// items are freed once their bytes are written.
inline std::string ImageListBytes(std::vector<std::unique_ptr<TPictureItem>> items) {
    const QByteArray bytes = WriteImageListFile(items);
    return bytes.toStdString();
}

// levels.ini with every key; `override` replaces whole lines by key.
inline std::string LevelsIni(const std::map<std::string, std::string>& override = {}) {
    // Each value holds three numbers, one for each difficulty row. The map writes the lines in key
    // order, so the text does not keep the order seen here.
    std::map<std::string, std::string> keys = {
        {"Speed", "100,200,300"},       {"SpeedDelta", "10,20,30"},
        {"Interval", "2000,1500,1000"}, {"IntervalDelta", "-10,-10,-20"},
        {"LevelCount", "3,5,8"},        {"LevelDelta", "50,50,50"},
        {"BombsMax", "2,3,4"},          {"MaxTime", "60,60,60"},
        {"BombScore1", "100,100,100"},  {"BombScore2", "50,50,50"},
        {"LevelScore", "10,10,10"},     {"ErrorScore", "0,50,100"}};
    for (const auto& [k, v] : override)
        keys[k] = v;
    std::string text;
    for (const auto& [k, v] : keys)
        text += k + "=" + v + "\r\n";
    return text;
}

// The "@" line gives a column's intact roof as the sum of its two numbers, 300 + 100 = 400. A
// stage's roof is its picture's top plus its last number: 440 + 10 = 450 for a0 and 400 + 20 = 420
// for a1. Damage runs from the last picture of a column up to the first, so a1 shows before a0.
inline const char* const kTownIni = "#,2\r\n"
                                    "@,first,300,100\r\n"
                                    "a0.bmp,440,10\r\n"
                                    "\r\n"
                                    "a1.bmp,400,20\r\n"
                                    "@,second,350,50\r\n"
                                    "b0.bmp,450,5\r\n";

class BomberFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        // The shipped message table, so the texts the scene shows are the real ones.
        TZLBArchive interface;
        interface.SetArchiveName(qEnvironmentVariable("TYPORIA_PROGRAM_DIR") +
                                 QStringLiteral("/interface.zlb"));
        ASSERT_NO_THROW(interface.Open());
        interface.LoadWith("messages.txt",
                           [this](QIODevice& s) { Messages.LoadFromStream(s.readAll().toStdString()); });
        Translations = &Messages;
        ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("bomber")));
        SetProgramFolder(Dir.path());
        WriteBomberArchive(LevelsIni());
        WriteArchive(Dir.filePath("bomber/interface.zlb"), {{"panel.bmp", Bmp(800, 80, QColor(40, 40, 90))}});
        WriteTown("town_test.zlb", "name=Próbne\r\nGround=500\r\n", kTownIni);
        Data.ReloadTowns();
        ASSERT_EQ(Data.Towns().size(), 1u);
    }
    void TearDown() override {
        SetProgramFolder(QString());
        Translations = nullptr;
    }

    // `bombs2x`: a "BOMBS@2x.DXG" member too.
    void WriteBomberArchive(const std::string& levels, const std::string& bombs = std::string(),
                            const std::string& bombs2x = std::string()) {
        // Tests count on these sizes. A bomb 10 wide in the 100 wide column starts at x (100 - 10)
        // / 2 = 45, and one 16 high lands with its top at 400 - 16 = 384.
        std::vector<std::unique_ptr<TPictureItem>> big, mid, small, bombList;
        big.push_back(Item("big1", 60, 40, 1, QColor(250, 120, 0)));
        big.push_back(Item("big2", 60, 40, 1, QColor(200, 80, 0)));
        mid.push_back(Item("mid", 30, 20, 3, QColor(250, 200, 0)));
        small.push_back(Item("Explosion", 20, 20, 4, QColor(255, 255, 0)));
        // "a" comes before "A" on purpose: a lookup that ignored case would stop at "a", which
        // lets a test tell an exact match from a loose one.
        for (const char* letter : {"a", "b", "A"})
            bombList.push_back(Item(letter, 10, 16, 2, QColor(90, 90, 90)));
        // The mask and the default town are spelled in another case than the file on disk, so the
        // fixture's one town is found and marked as default only when case is ignored.
        std::vector<std::pair<std::string, std::string>> members = {
            {"levels.ini", levels},
            {"config.ini", "TownLibMask=bomber\\TOWN_*.zlb\r\nTownInfoFile=town.txt\r\n"
                           "DefTown=Town_Test.ZLB\r\n"},
            {"BIGEXPLOSION.DXG", ImageListBytes(std::move(big))},
            {"MIDEXPLOSION.DXG", ImageListBytes(std::move(mid))},
            {"BOMBEXPLOSION.DXG", ImageListBytes(std::move(small))},
            {"BOMBS.DXG", bombs.empty() ? ImageListBytes(std::move(bombList)) : bombs}};
        if (!bombs2x.empty())
            members.push_back({"BOMBS@2x.DXG", bombs2x});
        // The archive is written anew on each call, so a test can call this again to replace the
        // levels or bombs, then load them again.
        WriteArchive(Dir.filePath("bomber/bomber.zlb"), members);
    }

    void WriteTown(const QString& file, const std::string& info, const std::string& layout) {
        // Text members are cp1250, as the build packs them.
        WriteArchive(Dir.filePath("bomber/" + file),
                     {{"town.txt", cp1250::Encode(QString::fromStdString(info))},
                      {"town.ini", layout},
                      {"background.bmp", Bmp(800, 520, QColor(20, 60, 120))},
                      {"a0.bmp", Bmp(100, 60, QColor(200, 0, 0))},
                      {"a1.bmp", Bmp(100, 40, QColor(0, 200, 0))},
                      {"b0.bmp", Bmp(120, 30, QColor(200, 200, 0))}});
    }

    TBomberServices Services() {
        TBomberServices s;
        // The two texts are joined with "|" so that one comparison checks both; the third is
        // dropped.
        s.UpdateSession = [this](const QString& a, const QString& b, const QString&) {
            Sessions.push_back(a + "|" + b);
        };
        s.ShowError = [this](const QString& text) { Errors.push_back(text); };
        s.SaveScore = [this](int score) { Saved.push_back(score); };
        s.Closed = [this](int level, int score) { ClosedWith.push_back({level, score}); };
        return s;
    }

    // A started scene (waiting for Space) with the given letters at difficulty `row` (1 to 3).
    std::unique_ptr<TBomberScene> Start(const std::string& allowed = "a", const std::string& preferred = "",
                                        int row = 1) {
        Data.LoadLevels();
        auto scene = std::make_unique<TBomberScene>(Surface, Engine, Device, Services(), Random);
        scene->Towns = &Data.Towns();
        scene->Params = Data.Levels()[size_t(row - 1)];
        scene->Params.AllowedLetters = allowed;
        scene->Params.PrefLetters = preferred;
        scene->Params.TownIndex = 0;
        EXPECT_TRUE(scene->StartGame());
        return scene;
    }
    std::unique_ptr<TBomberScene> Running(const std::string& allowed = "a", int row = 1) {
        auto scene = Start(allowed, "", row);
        scene->KeyDown(Qt::Key_Space);
        scene->KeyChar(' ');
        EXPECT_EQ(scene->State, TBomberState::Running);
        return scene;
    }

    // A bomb of `letter` released now in `column`.
    TBombeSprite* Bomb(TBomberScene& scene, int column, unsigned char letter = 'a') {
        // The engine keeps the sprite and the caller gets a plain pointer, which must not be used
        // once the scene has closed and emptied the engine.
        const TPictureItem* image = scene.BombImage(letter);
        EXPECT_NE(image, nullptr);
        return Engine.Make<TBombeSprite>(scene, image, column);
    }
    // Frames without time passing on the clock (so nothing is released).
    static void Frames(TBomberScene& scene, int n) {
        // Bombs move by frames and not by the clock: at speed 100 a frame moves a bomb 4 pixels,
        // while the release interval waits for the fake clock.
        for (int i = 0; i < n; ++i)
            scene.Frame(1);
    }
    // Frames until `bomb` has landed (its phase changes), at most `limit`.
    static int FramesUntilLanded(TBomberScene& scene, TBombeSprite* bomb, int limit = 1000) {
        // The limit keeps a bomb that cannot land, as in a paused game, from looping forever. A
        // result equal to the limit can therefore mean that it did not land.
        int n = 0;
        while (bomb->Phase == TBombPhase::Falling && n < limit) {
            scene.Frame(1);
            ++n;
        }
        return n;
    }
    std::vector<TBombeSprite*> Bombs() const {
        std::vector<TBombeSprite*> bombs;
        // Bombs that are exploding are still in the engine, so they are listed too; check Phase to
        // tell them from falling ones.
        for (int i = 0; i < Engine.Count(); ++i)
            if (auto* b = dynamic_cast<TBombeSprite*>(Engine.Sprite(i)))
                bombs.push_back(b);
        return bombs;
    }
    std::vector<TExplodeSprite*> Explosions() const {
        std::vector<TExplodeSprite*> list;
        for (int i = 0; i < Engine.Count(); ++i)
            if (auto* e = dynamic_cast<TExplodeSprite*>(Engine.Sprite(i)))
                list.push_back(e);
        return list;
    }

    QTemporaryDir Dir;
    TTranslations Messages;
    TFakeClock FakeClock;
    TClockOverride Override{FakeClock};
    TDrawSurface Surface;
    TSpriteEngine Engine;
    TSoundDevice Device; // never initialised: the tests run silent
    TBomberData Data;    // the levels and towns of this test's program folder
    TRandomSource Random{11};
    std::vector<QString> Sessions;
    std::vector<QString> Errors;
    std::vector<int> Saved;
    std::vector<std::pair<int, int>> ClosedWith;
};

} // namespace bombertest

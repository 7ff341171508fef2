// The bomber game: bombs marked with letters fall on a town; typing a bomb's letter blows it up in
// the air, a bomb that lands damages a building by one stage. The scene holds the game and draws it
// on the games' surface; it has no window of its own (the presenting page, its buttons and the key
// routing are in BomberGame.cpp). Also the level table, the town list and the town layout reader.
#pragma once

#include "common/RandomSource.h"
#include "games/BomberTowns.h"
#include "platform/DrawSurface.h"
#include "platform/FrameTimer.h"
#include "platform/ImageList.h"
#include "platform/Sound.h"
#include "platform/Sprites.h"

#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

class TMessageSprite;
class TBomberScene;

// A value of the bomber's data files that is not an integer; the message names file, key and value.
class EBomberConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One difficulty row of "levels.ini" with the letters and the town of one game.
struct TStartParams {
    std::string PrefLetters;
    std::string AllowedLetters;
    double Speed = 0;         // pixels per second at game level 1
    double SpeedDelta = 1;    // factor per game level
    int Interval = 0;         // ms between releases at game level 1
    double IntervalDelta = 1; // factor per game level
    int LevelCount = 0;       // bombs to shoot in game level 1
    double LevelDelta = 1;    // factor per game level
    int BombsMax = 0;
    int MaxTime = 0;
    int BombScore1 = 0;
    int BombScore2 = 0;
    int LevelScore = 0;
    int ErrorScore = 0;
    int TownIndex = 0;
};

// The three difficulty rows from the lines of "levels.ini"; EBomberConvertError for a value that
// is missing or not an integer.
std::array<TStartParams, 3> ParseBomberLevels(const std::vector<std::string>& lines);
// Why the row of `difficulty` (1 to 3) cannot be played (a speed of 0 or below), in the message
// table's words; empty when it can.
QString BomberLevelRefusal(const TStartParams& row, int difficulty);
// The bomber's data read once and kept for the whole run by the games' frame (a test keeps its own):
// the difficulty rows of "levels.ini" and the town list found through "config.ini", both in
// "bomber\bomber.zlb".
class TBomberData {
public:
    // Reads "levels.ini" into the rows; archive errors and EBomberConvertError go on and leave the
    // rows as they were.
    void LoadLevels();
    const std::array<TStartParams, 3>& Levels() const { return Levels_; }
    // Rebuilds the town list from "config.ini" and the archives its mask finds. Returns the
    // explanation of each town left out because its layout cannot be played (archives that cannot
    // be read at all are left out silently).
    std::vector<QString> ReloadTowns();
    bool TownsLoaded() const { return TownsLoaded_; }
    // The town list in the order found (empty before ReloadTowns or when no town could be read).
    const std::vector<TTownItem>& Towns() const { return Towns_; }

private:
    std::array<TStartParams, 3> Levels_{};
    std::vector<TTownItem> Towns_;
    bool TownsLoaded_ = false;
};

// Strict integer conversion of the data files: blanks around, a sign, decimal or "$" hexadecimal.
bool BomberStrToInt(const std::string& text, int& value);

// The building columns of "town.ini" as written: per slot its A + B and its stage pictures.
struct TTownStageLine {
    std::string Member;
    int Y = 0;
    int H = 0;
};
struct TTownSlotLines {
    int IntactRoof = 0;
    std::vector<TTownStageLine> Stages;
};
// Why a town layout cannot be played; None when it can.
enum class TTownFault {
    None,
    BadNumber,
    NoCount,
    CountMismatch,
    TooManyPictures,
    StageBeforeSlot,
    NoBuildings
};
struct TTownLayout {
    std::vector<TTownSlotLines> Slots;
    TTownFault Fault = TTownFault::None;
    int FaultLine = 0; // 1-based line of the fault, 0 when it is the whole file
};
// Reads "town.ini". A layout with a fault must not be played.
TTownLayout ParseTownLayout(const std::vector<std::string>& lines);
// The message key that explains a fault to the student.
const char* TownFaultKey(TTownFault fault);
// The student's explanation of why the town of `fileName` is left out.
QString TownRefusal(const QString& fileName, const TTownLayout& layout);

// What "config.ini" says of the towns: the folder of their archives (the mask's folder part in the
// program folder), the wildcard that finds them, the member of each that describes it, and the
// default town. `Refusal` tells a mask that leads out of the program folder; nothing is read then.
struct TBomberConfig {
    QString Folder;
    QString Pattern;
    std::string InfoFile;
    QString DefTown;
    QString Refusal;
};
TBomberConfig ParseBomberConfig(const std::vector<std::string>& lines);

// A building column of the loaded town.
struct TBomberSlot {
    static constexpr int kMaxPictures = 11;
    int Stage = 0;
    int StageCount = 0;
    int X = 0;
    int Width = 0;
    int IntactRoof = 0;
    std::vector<std::string> StagePicture; // names in the town image list
    std::vector<int> StageY;
    std::vector<int> StageRoof;
    int RoofLine() const { return Stage >= StageCount ? IntactRoof : StageRoof[size_t(Stage)]; }
};

enum class TBomberState { GameOver = 0, Running = 1, WaitingStart = 2, Paused = 3 };
enum class TBombPhase { Falling = 0, Exploding = 1, Gone = 2 };

class TBombeSprite : public TImageSprite {
public:
    TBombeSprite(TSpriteEngine& engine, TBomberScene& scene, const TPictureItem* image, int column);
    ~TBombeSprite() override;

    unsigned char Letter = 0;
    int Column = 0;
    double FallY = 0;
    TBombPhase Phase = TBombPhase::Falling;
    int PhaseTime = 0;

    // Turns into the bomb explosion, animated once; takes no further part in overlap tests.
    void Explode();
    void DoMove(int moveMs) override;

private:
    TBomberScene& Scene_;
};

// The frames of an explosion: every pattern of every picture of its list, in order; one per move.
class TExplodeSprite : public TImageSprite {
public:
    TExplodeSprite(TSpriteEngine& engine, const TImageList& list);
    int Frame() const { return Frame_; }
    void DoMove(int moveMs) override;

private:
    void ShowFrame();
    const TImageList& List_;
    int Frame_ = 0;
};

// What the scene needs from the program around it. A member left empty does nothing.
struct TBomberServices {
    std::function<void(const QString&, const QString&, const QString&)> UpdateSession;
    // An error dialog with a text (an archive or a file that cannot be used).
    std::function<void(const QString& text)> ShowError;
    // Appends the finished game's score for the current student.
    std::function<void(int score)> SaveScore;
    // The scene has closed (once): the level reached and the rounded score, for the top-ten page.
    std::function<void(int level, int score)> Closed;
};

class TBomberScene : public QObject {
    Q_OBJECT
public:
    static constexpr int kFrameInterval = 40;
    static constexpr int kPauseButtonX = 655;
    static constexpr int kPauseButtonY = 528;
    static constexpr int kEndButtonX = 655;
    static constexpr int kEndButtonY = 558;
    static constexpr double kBombAnimSpeed = 15;
    static constexpr int kExplodeMs = 200;
    static constexpr int kMessageFrames = 100;

    // Loads the sounds when `device` is initialised.
    TBomberScene(TDrawSurface& surface, TSpriteEngine& engine, TSoundDevice& device, TBomberServices services,
                 TRandomSource& random = ProgramRandom(), QObject* parent = nullptr);
    ~TBomberScene() override;

    // The archives (the program's "bomber\..." unless set).
    QString BomberArchivePath;
    QString InterfaceArchivePath;
    QString SoundArchivePath;

    TStartParams Params;
    // The town list Params.TownIndex indexes (the games' frame's); none: no town to play.
    const std::vector<TTownItem>* Towns = nullptr;

    // Town, interface and image lists, then the game waits for Space. False (after telling the
    // student why) when the game cannot be played.
    bool StartGame();
    void LoadTown(int index);
    unsigned char PickLetter();
    void SpawnBomb();
    // One tick of the frame timer.
    void Frame(int lagCount);
    // A key-down (Qt key code) and a character message (cp1250 byte) routed to the scene.
    void KeyDown(int key);
    void KeyChar(unsigned char ch);
    // Judges one typed character.
    void HandleKey(int code);
    void LevelUp();
    void TogglePause();
    // Ends the scene (once): hides it, stops the timer, clears the sprites and reports.
    void CloseScene();
    void PlaySound(int wave);

    // A bomb reports its landing and its end.
    void BombLanded(TBombeSprite& bomb, int g);
    void BombGone() { --LiveBombs; }

    TBomberState State = TBomberState::WaitingStart;
    std::vector<TBomberSlot> Slots;
    int SlotCount = 0;
    int Ground = 0;
    int TotalStages = 0;
    int DestroyedStages = 0;
    int Level = 1;
    double Speed = 0;
    int Interval = 0;
    int BombsLeft = 0;
    int LetterCount = 0;
    double EarlyPoints = 0;
    double LatePoints = 0;
    double Penalty = 0;
    double Score = 0;
    double LevelStartScore = 0;
    int ShotBombs = 0;
    int WrongKeys = 0;
    int GroundHits = 0;
    int LiveBombs = 0;
    int64_t LastSpawnTick = 0;
    int64_t Now = 0;
    int NextColumn = 0;
    std::deque<int> KeyQueue;
    bool SwallowChar = false;
    bool SoundAvailable = false;
    bool SoundOn = false;
    bool ShowDiagnostics = false;

    TImageList ILTown;
    TImageList ILBigExplosion;
    TImageList ILMidExplosion;
    TImageList ILBombExplosion;
    TImageList ILBombs;
    TImageList ILInterface;
    TSpriteEngine& DXSpriteEngine;

    TMessageSprite* Message() const { return Message_; }
    bool Closed() const { return Closed_; }
    bool Shown() const { return Shown_; }
    int RoundedScore() const;
    TFrameTimer& FrameTimer() { return FrameTimer_; }
    TWaveList& Waves() { return Waves_; }
    // The picture of the town with the damage so far.
    const TPictureItem* Background() const { return ILTown.Find("background"); }
    // The bomb image for a letter: the exact name first, then one that differs only in case.
    const TPictureItem* BombImage(unsigned char letter) const;
    // True when at least one letter the game can pick has a bomb image.
    bool LettersHaveBombs() const;

    // Notified whenever the buttons and the surface are to be shown or hidden.
    std::function<void(bool shown)> OnShownChanged;

private:
    void ShowMessage(const QString& text, int fontSize, int lifetime, bool closesScene = false);
    void RemoveMessage();
    void DrawTexts();
    void LoadSounds();

    TDrawSurface& Surface_;
    TSoundDevice& Device_;
    TBomberServices Services_;
    TRandomSource& Random_;
    TFrameTimer FrameTimer_;
    TWaveList Waves_;
    TMessageSprite* Message_ = nullptr;
    bool Closed_ = false;
    bool Shown_ = false;
};

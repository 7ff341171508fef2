// The gallery game: a painting hidden behind a grid of black tiles; one tile at a time carries a
// word, typing it uncovers the tile, a wrong key loses it, and a word not typed in time moves on.
// The scene holds the game and draws it on the games' surface; it has no window of its own (the
// presenting widget, its buttons and the key routing are in GalleryView).
#pragma once

#include "common/RandomSource.h"
#include "platform/DrawSurface.h"
#include "platform/FrameTimer.h"
#include "platform/ImageList.h"
#include "platform/Sprites.h"
#include "resources/ZLIBArchive.h"

#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TMessageSprite;

enum class TGalleryState { Idle, Running, Paused, Finished };

enum TTileState : uint8_t { Covered = 0, Revealed = 1, Lost = 2 };

// What the scene needs from the program around it. A member left empty does nothing (the word
// generator then gives no words).
struct TGalleryServices {
    // Appends words made of `allowed` weighted by `preferred` to `words`, about `count` of them;
    // returns how many the list holds.
    std::function<int(std::vector<std::string>& words, const std::string& allowed,
                      const std::string& preferred, int count)>
        GenerateWords;
    // An information dialog with the text of a message key.
    std::function<void(const QString& key)> ShowInformation;
    // An error dialog with a text (an archive or configuration that cannot be used).
    std::function<void(const QString& text)> ShowError;
    // Appends the finished game's score for the current student.
    std::function<void(int score)> SaveScore;
    // The session activity report.
    std::function<void(const QString&, const QString&, const QString&)> UpdateSession;
    // The scene has closed: `finished` tells a finished game (its top list follows) from an
    // abandoned one. Called once, from CloseScene.
    std::function<void(bool finished, int score)> Closed;
};

class TGalleryScene : public QObject {
    Q_OBJECT
public:
    static constexpr int kAreaLeft = 36;
    static constexpr int kAreaTop = 38;
    static constexpr int kAreaWidth = 728;
    static constexpr int kAreaHeight = 486;
    static constexpr int kMaxGrid = 29;
    static constexpr int kClockInterval = 100;
    static constexpr int kFrameInterval = 40;
    static constexpr int kMinWords = 30;
    static constexpr int kErrorTicks = 5;

    TGalleryScene(TDrawSurface& surface, TSpriteEngine& engine, TGalleryServices services,
                  TRandomSource& random = ProgramRandom(), QObject* parent = nullptr);
    ~TGalleryScene() override;

    // Set by the caller before Prepare.
    std::string AllowedLetters;
    std::string PreferredLetters;
    std::string ThemeArchivePath; // a file path
    int MsPerChar = 0;
    int ColCount = 0;
    int RowCount = 0;
    int GameTime = 0;
    int WordsCount = 0;
    // The gallery's interface archive (the program's "gallery\interface.zlb" unless set).
    QString InterfaceArchivePath;
    // The titles member of the theme archives ("TitlesFile" of the configuration).
    std::string TitlesFile;

    // Words, interface, theme and first painting; false (after telling the student why) when the
    // game cannot be played.
    bool Prepare();
    // False (after telling the student) when the drawn painting was refused for its size; a
    // stand-in of the play area's size takes its place either way.
    bool ChoosePainting();
    void NewGame();
    void NextWord();
    // One step of the 100 ms game clock (does something only while running).
    void GameClock();
    // One tick of the frame timer: the game clock by the frame's move time, the drawing, the
    // sprites, the flip.
    void Frame(int lagCount);
    // A key press routed to the scene: its key code and its character (empty when none).
    void KeyPress(int key, const QString& text);
    // A typed character (cp1250 byte), judged as the word's next letter.
    void TypeChar(unsigned char ch);
    void TogglePause();
    // Ends the scene: hides it, stops the timers and reports whether the game was finished.
    void CloseScene();
    // Draws tiles, frame, status texts, word box and title bar (no fill, no sprites, no flip).
    void DrawScene();

    // Game state, read by the view and the tests.
    TGalleryState State = TGalleryState::Idle;
    bool PausedFlag = false;
    int Rows = 0;
    int Cols = 0;
    int TileWidth = 0;
    int TileHeight = 0;
    std::array<uint8_t, 901> Tiles{};
    std::vector<std::string> WordList;
    std::vector<std::string> TitleList;
    std::string PaintingTitle; // cp1250
    std::string CurrentWord;
    int WordLength = 0;
    int NextPos = 0;
    int CurrentTile = -1;
    int64_t WordStartTick = 0;
    int TimeLeft = 0;
    int ErrorCountdown = 0;
    int PlayTime = 0;
    int CorrectKeys = 0;
    int TilesDone = 0;
    int TilesLost = 0;
    double Score = 0;
    QString SpeedText;
    double TitleBarY = 0;

    int TileCount() const { return Rows * Cols; }
    int RevealedPercent() const;
    int RoundedScore() const;
    bool ClockEnabled() const { return ClockEnabled_; }
    bool Closed() const { return Closed_; }
    // The buttons and the surface are shown from NewGame until CloseScene.
    bool Shown() const { return Shown_; }
    TFrameTimer& FrameTimer() { return FrameTimer_; }
    TImageList& Images() { return Images_; }
    TMessageSprite* Message() const { return Message_; }
    // Where tile `index` lies on the surface.
    QRect TileRect(int index) const;
    // The word box of the current word on the surface (empty when no tile carries a word).
    QRect WordBoxRect() const;

    // Notified whenever the buttons and the surface are to be shown or hidden.
    std::function<void(bool shown)> OnShownChanged;

private:
    void Finish();
    void SetClockEnabled(bool enabled);
    void ShowMessageSprite(const QString& text);
    void RemoveMessageSprite();
    void DrawTitleBar();

    TDrawSurface& Surface_;
    TSpriteEngine& Engine_;
    TGalleryServices Services_;
    TRandomSource& Random_;
    TFrameTimer FrameTimer_;
    TImageList Images_;
    TZLBArchive ThemeArchive_;
    TMessageSprite* Message_ = nullptr;
    bool ClockEnabled_ = false;
    int ClockAccumulator_ = 0;
    bool Closed_ = false;
    bool Shown_ = false;
};

/*
 * Runs a typing game in which typed words uncover a painting tile by tile, and draws it on a
 * shared surface. Prepare gathers words and pictures and has to succeed before NewGame, which
 * leaves the game paused until a key reaches KeyPress. From then on Frame drives the play: it
 * feeds elapsed time to GameClock, which times out words and settles wrong keys, and then redraws.
 * TypeChar judges letters between frames. Both paths take the next word from NextWord and end in
 * Finish once TilesDone reaches the grid's size; CloseScene stops the timer and reports the
 * result.
 */
#include "GalleryScene.h"

#include "common/Clock.h"
#include "common/Cp1250.h"
#include "common/Language.h"
#include "common/ProgramFolder.h"
#include "common/SafeMath.h"
#include "common/TextUtils.h"
#include "common/translations.h"
#include "games/GalleryConfig.h"
#include "platform/MsgSprite.h"
#include "resources/ArchiveLoaders.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

constexpr QRgb kKeyGreen = 0x0000FF00;
const char* const kFrameItem = "obrazytlo.bmp";
const char* const kBarItem = "bar.bmp";
const char* const kPaintingItem = "Painting";

} // namespace

TGalleryScene::TGalleryScene(TDrawSurface& surface, TSpriteEngine& engine, TGalleryServices services,
                             TRandomSource& random, QObject* parent)
    : QObject(parent), Surface_(surface), Engine_(engine), Services_(std::move(services)), Random_(random),
      FrameTimer_(this) {
    InterfaceArchivePath = ProgramFolderPath(QStringLiteral("gallery\\interface.zlb"));
    FrameTimer_.SetInterval(kFrameInterval);
    FrameTimer_.OnTimer = [this](int lagCount) { Frame(lagCount); };
}

TGalleryScene::~TGalleryScene() {
    // The callback holds this scene, so it is switched off and dropped before the members go. The
    // message sprite lives in the engine, which the scene merely refers to, and has to be taken
    // out by hand.
    FrameTimer_.SetEnabled(false);
    FrameTimer_.OnTimer = nullptr;
    RemoveMessageSprite();
}

bool TGalleryScene::Prepare() {
    const QString allowed = cp1250::Decode(AllowedLetters);
    if (Services_.UpdateSession)
        Services_.UpdateSession(QStringLiteral("galeria"), allowed, allowed);

    // The generator appends to the list, so words from an earlier call must go first or they would
    // count towards kMinWords.
    WordList.clear();
    const int words = Services_.GenerateWords
                          ? Services_.GenerateWords(WordList, AllowedLetters, PreferredLetters, WordsCount)
                          : 0;
    if (words < kMinWords) {
        if (Services_.ShowInformation)
            Services_.ShowInformation(QStringLiteral("ERR003"));
        return false;
    }

    try {
        TZLBArchive interface;
        interface.SetArchiveName(InterfaceArchivePath);
        interface.Open();
        // Frame and bar are optional: an empty picture is not added, and the drawing code copes
        // with a failed Find. An exception from either archive, however, ends the preparation.
        Images_.Clear();
        const int ratio = Surface_.Ratio();
        const QImage frame = LoadScaledPictureOrEmpty(interface, kFrameItem, ratio);
        if (!frame.isNull())
            Images_.Add(kFrameItem, frame, 0, 0, kKeyGreen);
        const QImage bar = LoadScaledPictureOrEmpty(interface, kBarItem, ratio);
        const QSize barSize = bar.deviceIndependentSize().toSize();
        // The bar picture holds three pieces side by side: left end, middle and right end. A width
        // below 3 would give pieces 0 wide, and DrawTitleBar divides by that width.
        if (!bar.isNull() && barSize.width() >= 3)
            Images_.Add(kBarItem, bar, barSize.width() / 3, barSize.height(), kKeyGreen);
        interface.Close();

        // This archive is left open, because ChoosePainting reads the picture from it.
        ThemeArchive_.SetArchiveName(QString::fromStdString(ThemeArchivePath));
        ThemeArchive_.Open();
        std::vector<std::string> lines;
        ThemeArchive_.LoadStrings(lines, TitlesFile);
        TitleList = PaintingEntries(lines);
    } catch (const std::exception& e) {
        if (Services_.ShowError)
            Services_.ShowError(LoadFailureReport(e));
        return false;
    }
    if (TitleList.empty()) {
        // The game needs a painting to uncover.
        if (Services_.ShowInformation)
            Services_.ShowInformation(QStringLiteral("GalleryNoPaintings"));
        return false;
    }
    return ChoosePainting();
}

// Picks a random entry and stores its picture under the fixed painting name in place of the last
// one. With no entries it changes nothing and counts as success. A refused picture still leaves a
// grey one behind, so the image list has a painting even when the result is false.
bool TGalleryScene::ChoosePainting() {
    if (TitleList.empty())
        return true;
    const std::string& entry = TitleList[size_t(Random_.Random(int(TitleList.size())))];
    const TPaintingEntry painting = SplitPaintingEntry(entry);
    const std::string& member = painting.Member;
    PaintingTitle = painting.Title;
    Images_.Delete(kPaintingItem);
    QImage picture;
    bool refused = false;
    try {
        picture = LoadScaledPictureOrEmpty(ThemeArchive_, member, Surface_.Ratio());
    } catch (const EZLBError& e) {
        refused = true;
        if (Services_.ShowError)
            Services_.ShowError(e.Report());
    }
    if (picture.isNull()) {
        picture = QImage(kAreaWidth, kAreaHeight, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::darkGray);
    } else if (picture.deviceIndependentSize().toSize() != QSize(kAreaWidth, kAreaHeight)) {
        // Tiles are cut from a picture of the play area's size (in program pixels; a picture at
        // twice the pixels keeps them).
        const int scale = PictureScale(picture);
        // The real pixels grow with the scale while the logical size stays fixed: at scale 2 the
        // picture becomes 1456 x 972 pixels, and the ratio set below makes it count as 728 x 486
        // again.
        picture = picture.scaled(kAreaWidth * scale, kAreaHeight * scale, Qt::IgnoreAspectRatio,
                                 Qt::SmoothTransformation);
        picture.setDevicePixelRatio(scale);
    }
    Images_.Add(kPaintingItem, picture);
    return !refused;
}

// Resets the counters and the grid and waits in Paused for the first key. The frame timer already
// runs, so the message and the covered grid are drawn, but the game clock stands still until
// TogglePause. It needs the images from Prepare for the pattern sizes and the title bar's start.
void TGalleryScene::NewGame() {
    PausedFlag = true;
    State = TGalleryState::Paused;
    SetClockEnabled(false);
    TilesDone = PlayTime = TimeLeft = CorrectKeys = TilesLost = ErrorCountdown = 0;
    Score = 0;
    SpeedText.clear();
    Tiles.fill(Covered);
    // A word of the game before must not be typed into this one before its first word appears.
    CurrentWord.clear();
    WordLength = 0;
    NextPos = 0;
    CurrentTile = -1;

    // At least 1 keeps the divisions below valid, and at most 29 keeps the grid at 841 tiles,
    // within the 901 entries of Tiles.
    Rows = std::clamp(RowCount, 1, kMaxGrid);
    Cols = std::clamp(ColCount, 1, kMaxGrid);
    // Whole pixels only: 5 columns give tiles 145 wide, and the 3 pixels left over at the right
    // edge belong to no tile.
    TileWidth = kAreaWidth / Cols;
    TileHeight = kAreaHeight / Rows;
    if (TPictureItem* painting = Images_.Find(kPaintingItem)) {
        painting->PatternWidth = TileWidth;
        painting->PatternHeight = TileHeight;
    }

    Shown_ = true;
    if (OnShownChanged)
        OnShownChanged(true);
    const TPictureItem* bar = Images_.Find(kBarItem);
    // Starts the bar exactly its own height above the surface, so that it can slide in from
    // outside when the game ends.
    TitleBarY = bar ? -bar->PatternH() : 0;
    FrameTimer_.SetEnabled(true);
    ShowMessageSprite(Translate("press space"));
}

// Draws a word, restarts its time limit and moves it to a covered tile. The tile it leaves is not
// excluded, so a word that timed out can be followed by another on the same tile.
void TGalleryScene::NextWord() {
    CurrentWord =
        WordList.empty() ? std::string("error") : WordList[size_t(Random_.Random(int(WordList.size())))];
    WordLength = int(CurrentWord.size());
    // Held well inside the int range, so that the clock's countdown cannot run past its end.
    TimeLeft = std::clamp(SaturatedMul(WordLength, MsPerChar), -(1 << 30), 1 << 30);
    WordStartTick = Clock().MonotonicMs();

    const int n = TileCount();
    // Walks k times to the next covered tile, wrapping at the end. With 4 tiles, 0 and 2 covered
    // and k = 3, the walk from 0 goes to 2, 0 and 2. More than n steps in one round means that no
    // covered tile is left, and the index becomes -1.
    const int k = n > 1 ? Random_.Random(n - 1) + 1 : 1;
    int index = 0;
    for (int round = 0; round < k && index >= 0; ++round) {
        int steps = 0;
        do {
            index = n > 0 ? (index + 1) % n : 0;
            if (++steps > n) {
                index = -1;
                break;
            }
        } while (Tiles[size_t(index)] != Covered);
    }
    // With -1 the word has no tile, so WordBoxRect is empty and no word is drawn. This is how the
    // last word vanishes when the game ends.
    CurrentTile = n > 0 ? index : -1;
    NextPos = 1;
}

// Advances the game by 100 ms. A wrong key takes precedence over the time limit: while
// ErrorCountdown runs, a word cannot time out, and at 0 its tile is lost.
void TGalleryScene::GameClock() {
    if (State != TGalleryState::Running)
        return;
    if (ErrorCountdown > 0) {
        if (--ErrorCountdown == 0) {
            ++TilesDone;
            ++TilesLost;
            if (CurrentTile >= 0)
                Tiles[size_t(CurrentTile)] = Lost;
            NextWord();
            if (TilesDone >= TileCount())
                Finish();
        }
    } else if (TimeLeft < 0) {
        // A timed-out word costs no tile, so TilesDone stays as it is. In a new game TimeLeft
        // starts at 0: the first step takes it to -100 and the second lands here, which brings up
        // the first word.
        NextWord();
    }
    // Finish may have changed the state above, and the play time must not grow after the last
    // tile.
    if (State == TGalleryState::Running) {
        PlayTime += kClockInterval;
        TimeLeft -= kClockInterval;
    }
}

// Judges one byte against the letter at NextPos, which counts from 1. Input is dropped while a
// wrong key is being shown, before the first word appears, and for a space.
void TGalleryScene::TypeChar(unsigned char ch) {
    if (State != TGalleryState::Running || ErrorCountdown != 0 || CurrentWord.empty() || ch == ' ')
        return;
    // Uses the keys counted before this one: 50 correct keys in 15000 ms of play give 200 per
    // minute. The test avoids a division by zero before the first clock step.
    if (PlayTime > 0)
        SpeedText = language::FixedNumber(double(CorrectKeys) * 60000.0 / PlayTime, 2);
    if (NextPos >= 1 && NextPos <= WordLength &&
        ch == static_cast<unsigned char>(CurrentWord[size_t(NextPos - 1)])) {
        ++CorrectKeys;
        if (NextPos == WordLength) {
            // Characters per minute of this word; a word typed within the same millisecond counts
            // as typed in one.
            const int64_t elapsed = std::max<int64_t>(1, Clock().MonotonicMs() - WordStartTick);
            // The score is the sum of the words' speeds: 5 letters typed in 2000 ms add 150.
            Score += double(WordLength) * 60000.0 / double(elapsed);
            ++TilesDone;
            if (CurrentTile >= 0)
                Tiles[size_t(CurrentTile)] = Revealed;
            // NextWord comes before the check, so after the last tile it finds none covered and
            // clears CurrentTile before Finish.
            NextWord();
            if (TilesDone >= TileCount())
                Finish();
        } else {
            ++NextPos;
        }
    } else {
        // Nothing is lost yet: the tile stays covered for five clock steps, about half a second,
        // while DrawScene shows the letter in red. GameClock then gives it up.
        ErrorCountdown = kErrorTicks;
    }
}

// Saves the score at once instead of waiting for CloseScene. The frame timer keeps running, so the
// title bar can still slide in.
void TGalleryScene::Finish() {
    State = TGalleryState::Finished;
    PausedFlag = false;
    if (Services_.SaveScore)
        Services_.SaveScore(RoundedScore());
}

// What a key does depends on the state. Typed text is turned into a cp1250 byte, since the words
// are held in that encoding and TypeChar compares single bytes.
void TGalleryScene::KeyPress(int key, const QString& text) {
    if (Closed_)
        return;
    const bool pauseKey = key == Qt::Key_Space || key == Qt::Key_Pause || key == Qt::Key_F10;
    switch (State) {
    case TGalleryState::Idle:
        if (key == Qt::Key_Escape)
            CloseScene();
        break;
    case TGalleryState::Paused:
        if (key == Qt::Key_Escape) {
            CloseScene();
        } else if (pauseKey) {
            TogglePause();
        } else if (key != Qt::Key_Return && key != Qt::Key_Enter) {
            // Modifiers alone are part of the next key, not a key of their own.
            if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
                key == Qt::Key_AltGr || key == Qt::Key_Meta)
                break;
            // The key that resumes the game also counts as a letter, so a paused word can simply
            // be typed on. In a new game there is no word yet, and TypeChar ignores it.
            TogglePause();
            if (!text.isEmpty())
                TypeChar(static_cast<unsigned char>(cp1250::EncodeChar(text.at(0).unicode())));
        }
        break;
    case TGalleryState::Running:
        if (key == Qt::Key_Escape)
            CloseScene();
        else if (pauseKey)
            TogglePause();
        else if (!text.isEmpty())
            TypeChar(static_cast<unsigned char>(cp1250::EncodeChar(text.at(0).unicode())));
        break;
    case TGalleryState::Finished:
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape || key == Qt::Key_Space)
            CloseScene();
        break;
    }
}

// Switches between Running and Paused; other states are left alone. Stopping the clock freezes
// both the time limit and a running error countdown.
void TGalleryScene::TogglePause() {
    if (State == TGalleryState::Paused) {
        SetClockEnabled(true);
        State = TGalleryState::Running;
        PausedFlag = false;
        RemoveMessageSprite();
    } else if (State == TGalleryState::Running) {
        SetClockEnabled(false);
        State = TGalleryState::Paused;
        PausedFlag = true;
        ShowMessageSprite(Translate("PAUSE"));
    }
}

void TGalleryScene::SetClockEnabled(bool enabled) {
    // Like a UI timer being started: the first step comes a whole interval later.
    if (enabled != ClockEnabled_)
        ClockAccumulator_ = 0;
    ClockEnabled_ = enabled;
}

void TGalleryScene::CloseScene() {
    if (Closed_)
        return;
    // Set before the callbacks below, so that a nested call returns at once and the closing is
    // reported once.
    Closed_ = true;
    Shown_ = false;
    if (OnShownChanged)
        OnShownChanged(false);
    RemoveMessageSprite();
    Engine_.Clear();
    FrameTimer_.SetEnabled(false);
    SetClockEnabled(false);
    Surface_.Fill(0xFF000000);
    Surface_.Flip();
    // Reported last, when timer, sprites and surface are already done with, so the receiver may
    // start to take the scene down.
    const bool finished = State == TGalleryState::Finished;
    if (Services_.Closed)
        Services_.Closed(finished, RoundedScore());
}

void TGalleryScene::ShowMessageSprite(const QString& text) {
    RemoveMessageSprite();
    Message_ = TMessageSprite::Create(
        Surface_,
        [this](TMessageSprite* sprite) {
            // Clears the pointer only if it still names this sprite; a call for an older one must
            // not drop its successor.
            if (Message_ == sprite)
                Message_ = nullptr;
        },
        -1, TFontStyles{true}, QStringLiteral("Arial"), 24, text, Engine_);
}

void TGalleryScene::RemoveMessageSprite() {
    // The engine may have dropped the sprite already, so it is asked before the removal.
    if (Message_ && Engine_.Contains(Message_))
        Engine_.Remove(Message_);
    Message_ = nullptr;
}

void TGalleryScene::Frame(int lagCount) {
    const int interval = FrameTimer_.Interval();
    const int moveTime = TFrameTimer::MoveTime(interval, lagCount);
    if (ClockEnabled_) {
        ClockAccumulator_ += moveTime;
        // Frames and clock steps differ in length, so the remainder is carried over: moves of 40
        // ms add up to 120 at the third frame, which makes one step and keeps 20. The flag is
        // tested again because a step could stop the clock.
        while (ClockEnabled_ && ClockAccumulator_ >= kClockInterval) {
            ClockAccumulator_ -= kClockInterval;
            GameClock();
        }
    }
    if (Closed_)
        return;
    Surface_.Fill(0xFF000000);
    // Moves 0.8 pixels per frame at the 40 ms interval, so a bar 32 high needs about 70 frames
    // from -32 to 24.
    if (State == TGalleryState::Finished && TitleBarY < 24)
        TitleBarY += interval / 50.0;
    DrawScene();
    Engine_.Move(moveTime);
    Engine_.RemoveDead();
    Engine_.Draw(Surface_);
    Surface_.Flip();
}

// Lost tiles count as done but not as revealed: 7 done with 2 lost out of 12 give 500 / 12, cut to
// 41.
int TGalleryScene::RevealedPercent() const {
    const int n = TileCount();
    return n > 0 ? (TilesDone - TilesLost) * 100 / n : 0;
}

// Used for the display, the saved score and the closing report alike, so all three show the same
// number.
int TGalleryScene::RoundedScore() const {
    // Halves to even, as the score column stores it.
    return SaturatedRoundEven(Score);
}

// Tiles run row by row: with 5 columns, index 7 is column 2 of row 1.
QRect TGalleryScene::TileRect(int index) const {
    if (Cols <= 0 || index < 0)
        return {};
    return QRect(kAreaLeft + (index % Cols) * TileWidth, kAreaTop + (index / Cols) * TileHeight, TileWidth,
                 TileHeight);
}

QRect TGalleryScene::WordBoxRect() const {
    if (CurrentTile < 0 || CurrentWord.empty())
        return {};
    const QFontMetrics metrics(GameFont(QStringLiteral("Arial"), 12, TFontStyles{true}));
    const QString word = cp1250::Decode(CurrentWord);
    const int w = metrics.horizontalAdvance(word);
    const int h = metrics.height();
    const QRect tile = TileRect(CurrentTile);
    // Centres the word on its tile, even if it is wider: 165 pixels on a tile of 145 start 10 to
    // the left. The limits then push the box back inside the play area, as for a tile in the first
    // column.
    int x = tile.left() + (TileWidth - w) / 2;
    if (x < kAreaLeft)
        x = kAreaLeft;
    else if (x + w > kAreaLeft + kAreaWidth)
        x = kAreaLeft + kAreaWidth - w;
    int y = tile.top() + (TileHeight - h) / 2;
    if (y < kAreaTop)
        y = kAreaTop;
    else if (y + h > kAreaTop + kAreaHeight)
        y = kAreaTop + kAreaHeight - h;
    return QRect(x, y, w, h);
}

// Draws from back to front. Covered and lost tiles are skipped, so the black that Frame filled in
// shows there.
void TGalleryScene::DrawScene() {
    if (const TPictureItem* painting = Images_.Find(kPaintingItem)) {
        const int n = TileCount();
        for (int i = 0; i < n; ++i) {
            if (Tiles[size_t(i)] != Revealed)
                continue;
            const int r = i / Cols;
            const int c = i % Cols;
            const QRect piece(c * TileWidth, r * TileHeight, TileWidth, TileHeight);
            const QRect at = TileRect(i);
            Surface_.Draw(at.left(), at.top(), painting->Picture, piece);
        }
    }
    if (const TPictureItem* frame = Images_.Find(kFrameItem))
        DrawPattern(Surface_, *frame, 0, 0, 0);

    QPainter painter(&Surface_.Image());
    painter.setPen(Qt::white);
    painter.setFont(GameFont(QStringLiteral("Arial"), 10, TFontStyles{true}));
    // Takes the right edge and the top of the text; drawText wants the left end and the baseline,
    // hence the width and the ascent.
    const auto rightAligned = [&painter](int x, int y, const QString& text) {
        const QFontMetrics m = painter.fontMetrics();
        painter.drawText(x - m.horizontalAdvance(text), y + m.ascent(), text);
    };
    rightAligned(403, 553, QString::number(RevealedPercent()));
    rightAligned(543, 553, QString::number(RoundedScore()));
    rightAligned(403, 575, SpeedText);
    rightAligned(543, 575, QString::number(TilesLost));

    const QRect box = WordBoxRect();
    if (!box.isEmpty()) {
        painter.setFont(GameFont(QStringLiteral("Arial"), 12, TFontStyles{true}));
        painter.fillRect(box, Qt::black);
        const QString word = cp1250::Decode(CurrentWord);
        const int baseline = box.top() + painter.fontMetrics().ascent();
        if (NextPos <= WordLength) {
            painter.setPen(Qt::white);
            painter.drawText(box.left(), baseline, word);
        }
        // The layers overlap on purpose. With "kot" and NextPos 2 the whole word is white, a wrong
        // key paints "ko" red, and "k" is then covered in blue, so just the expected "o" stays
        // red.
        if (NextPos > 0) {
            if (ErrorCountdown > 0) {
                painter.setPen(Qt::red);
                painter.drawText(box.left(), baseline, word.left(NextPos));
            }
            painter.setPen(QColor(0x40, 0x80, 0xFF));
            painter.drawText(box.left(), baseline, word.left(NextPos - 1));
        }
    }
    // Qt allows one active painter per image, and DrawTitleBar opens its own.
    painter.end();
    if (State == TGalleryState::Finished)
        DrawTitleBar();
}

void TGalleryScene::DrawTitleBar() {
    const TPictureItem* bar = Images_.Find(kBarItem);
    const QFont font = GameFont(QStringLiteral("Arial"), 10, TFontStyles{false});
    const QFontMetrics metrics(font);
    const QString title = cp1250::Decode(PaintingTitle);
    const int textWidth = metrics.horizontalAdvance(title);
    const int centre = Surface_.Width() / 2;
    const int top = int(std::lround(TitleBarY));
    int barHeight = metrics.height() + 8;
    if (bar) {
        const int piece = bar->PatternW();
        barHeight = bar->PatternH();
        // The bar is text width in whole pieces plus three: with pieces of 20 and a text of 50
        // there are 3 middles and 2 ends, 100 pixels in all, starting 50 left of the centre.
        const int middles = textWidth / piece + 1;
        int x = centre - piece * (textWidth / piece + 3) / 2;
        DrawPattern(Surface_, *bar, 0, x, top);
        for (int i = 0; i < middles; ++i) {
            x += piece;
            DrawPattern(Surface_, *bar, 1, x, top);
        }
        DrawPattern(Surface_, *bar, 2, x + piece, top);
    }
    QPainter painter(&Surface_.Image());
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(centre - textWidth / 2 - 2, top, textWidth + 4, barHeight), Qt::AlignCenter,
                     title);
}

/*
 * Runs a typing game in which lettered bombs fall on a town, driven by a repeating frame timer.
 * StartGame loads the archives, resets the counters and starts the timer; from then on Frame
 * judges at most one queued key, releases a bomb when one is due, moves and draws the sprites, and
 * checks whether the town is gone. KeyDown has to see a key before KeyChar sees its character,
 * because it decides whether that character is swallowed. Bomb sprites call back into the scene
 * when they land and when they are destroyed, so the scene must outlive them. CloseScene ends the
 * game once and reports the level and score.
 */
#include "BomberScene.h"

#include "common/Clock.h"
#include "common/Cp1250.h"
#include "common/ProgramFolder.h"
#include "common/SafeMath.h"
#include "common/translations.h"
#include "platform/MsgSprite.h"
#include "resources/ArchiveLoaders.h"
#include "resources/ZLIBArchive.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <malloc.h>

namespace {

constexpr QRgb kBlack = 0x00000000;

// The member's name without folder and extension: its name in the town image list.
std::string PictureName(const std::string& member) {
    // Either kind of slash ends the folder part, and only the last extension goes: "a\b.c.bmp"
    // becomes "b.c".
    const size_t slash = member.find_last_of("\\/");
    std::string name = slash == std::string::npos ? member : member.substr(slash + 1);
    const size_t dot = name.rfind('.');
    // A dot in first place is part of the name, so ".bmp" is kept whole instead of becoming empty.
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

// Rounds halves to even, as the game's arithmetic always did; held to the int range, since the
// values grow from whatever levels.ini says.
int RoundEven(double v) {
    // 2.5 gives 2 and 3.5 gives 4.
    return SaturatedRoundEven(v);
}

} // namespace

// ---------------------------------------------------------------------------------------------

TBombeSprite::TBombeSprite(TSpriteEngine& engine, TBomberScene& scene, const TPictureItem* image, int column)
    : TImageSprite(engine), Column(column), Scene_(scene) {
    // Comes first because the placing below needs the picture's Width and Height.
    SetImage(image);
    // HandleKey compares typed characters with this byte, taken from the picture's name; 0 stands
    // for no picture or no name.
    Letter = image && !image->Name.empty() ? static_cast<unsigned char>(image->Name[0]) : 0;
    const TBomberSlot& slot = scene.Slots[size_t(column)];
    // Centres the bomb over its column: a column at 100 that is 60 wide puts a bomb 20 wide at 100
    // + 30 - 10 = 120.
    X = slot.X + slot.Width / 2 - Width / 2;
    // Starts just above the top edge. FallY keeps the fractions that the rounded Y drops; at speed
    // 30 a 40 ms move is only 1.2 pixels.
    FallY = -Height;
    Y = FallY;
    AnimStart = 0;
    AnimCount = image ? image->PatternCount() : 0;
    AnimSpeed = TBomberScene::kBombAnimSpeed;
    AnimLooped = true;
    Z = 3;
    Collisioned = true;
    // Paired with BombGone in the destructor, so a bomb still counts towards BombsMax while it is
    // exploding.
    ++Scene_.LiveBombs;
}

TBombeSprite::~TBombeSprite() {
    Scene_.BombGone();
}

// Swaps the bomb's picture for the explosion in place. It only changes the look and the phase:
// score, sound and counters are the caller's work.
void TBombeSprite::Explode() {
    Collisioned = false;
    Phase = TBombPhase::Exploding;
    PhaseTime = 0;
    // Must be read before SetImage, which changes the size that the centring below starts from.
    const QRect old = BoundsRect();
    SetImage(Scene_.ILBombExplosion.Find("Explosion"));
    // Keeps the centre: a bomb at 100 that is 20 wide gives an explosion 60 wide the left edge 100
    // + (20 - 60) / 2 = 80.
    X = old.left() + (old.width() - Width) / 2;
    Y = old.top() + (old.height() - Height) / 2;
    AnimStart = 0;
    AnimCount = Image() ? Image()->PatternCount() : 0;
    AnimPos = 0;
    AnimLooped = false;
    AnimSpeed = TBomberScene::kBombAnimSpeed;
}

void TBombeSprite::DoMove(int moveMs) {
    TImageSprite::DoMove(moveMs);
    switch (Phase) {
    case TBombPhase::Falling:
        if (Scene_.State == TBomberState::Running) {
            // Speed is in pixels per second and the move in milliseconds, hence the division.
            FallY += moveMs * Scene_.Speed / 1000.0;
            Y = RoundEven(FallY);
            // The Y at which the bomb just stands on the roof as it is now. With the roof at 400
            // and a bomb 30 high, g is 370: Y 370 still falls, 371 has landed. BombLanded lowers
            // the stage, and with it the roof line, so g is worked out before the call and passed
            // along.
            const int g = Scene_.Slots[size_t(Column)].RoofLine() - Height;
            if (int(Y) > g)
                Scene_.BombLanded(*this, g);
        } else if (!Overlapping().empty()) {
            // Standing still while the game waits: bombs that touch go off without sound or points.
            Explode();
        }
        break;
    case TBombPhase::Exploding:
        // The explosion keeps sinking at the falling speed. State is not asked here, so explosions
        // also run out during a pause.
        Y += moveMs / 1000.0 * Scene_.Speed;
        // Tested before this move's time is added at the end. With moves of 40 ms, a bomb shot
        // before the move sees 0, 40 and so on up to 240, and goes on the seventh move.
        if (PhaseTime > TBomberScene::kExplodeMs) {
            Phase = TBombPhase::Gone;
            Visible = false;
            Dead = true;
        }
        break;
    case TBombPhase::Gone:
        break;
    }
    PhaseTime += moveMs;
}

// ---------------------------------------------------------------------------------------------

TExplodeSprite::TExplodeSprite(TSpriteEngine& engine, const TImageList& list)
    : TImageSprite(engine), List_(list) {
    Z = 2;
    Collisioned = true;
    ShowFrame();
}

// Frame_ counts patterns across the whole list, and the loop turns it into a picture and a pattern
// within it. With pictures of 4 and 6 patterns, frame 5 is pattern 1 of the second picture and
// frame 10 ends the sprite. An empty list ends it in the constructor.
void TExplodeSprite::ShowFrame() {
    int f = Frame_;
    for (int i = 0; i < List_.Count(); ++i) {
        const TPictureItem* item = List_.Item(i);
        if (f < item->PatternCount()) {
            // Pictures of different sizes stay centred on the same point.
            const int oldW = Width;
            const int oldH = Height;
            // Asked before SetImage. The first picture is not shifted, since the creator sets the
            // position afterwards from the Width and Height it gives.
            const bool first = Image() == nullptr;
            SetImage(item);
            AnimStart = f;
            if (!first) {
                X += (oldW - Width) / 2;
                Y += (oldH - Height) / 2;
            }
            return;
        }
        f -= item->PatternCount();
    }
    Dead = true;
}

// Steps by moves and not by time, so the move's length is ignored and a late frame does not skip
// patterns.
void TExplodeSprite::DoMove(int) {
    ++Frame_;
    ShowFrame();
}

// ---------------------------------------------------------------------------------------------

TBomberScene::TBomberScene(TDrawSurface& surface, TSpriteEngine& engine, TSoundDevice& device,
                           TBomberServices services, TRandomSource& random, QObject* parent)
    : QObject(parent), DXSpriteEngine(engine), Surface_(surface), Device_(device),
      Services_(std::move(services)), Random_(random), FrameTimer_(this), Waves_(device) {
    BomberArchivePath = ProgramFolderPath(QStringLiteral("bomber\\bomber.zlb"));
    InterfaceArchivePath = ProgramFolderPath(QStringLiteral("bomber\\interface.zlb"));
    SoundArchivePath = ProgramFolderPath(QStringLiteral("bomber\\sound.zlb"));
    FrameTimer_.SetInterval(kFrameInterval);
    FrameTimer_.OnTimer = [this](int lagCount) { Frame(lagCount); };
    // Reads SoundArchivePath, so it has to follow the assignment above.
    LoadSounds();
}

TBomberScene::~TBomberScene() {
    // The timer's callback captures this scene, so it is cut off before anything else is taken
    // down.
    FrameTimer_.SetEnabled(false);
    FrameTimer_.OnTimer = nullptr;
    // The sprites point at this scene and its image lists: they go first, and an ending message
    // must not close a scene that is being destroyed.
    Closed_ = true;
    Message_ = nullptr;
    DXSpriteEngine.Clear();
}

void TBomberScene::LoadSounds() {
    // Sound is all or nothing: one wave that fails to load leaves the game silent, with F2 having
    // no effect.
    SoundAvailable = SoundOn = false;
    Waves_.Clear();
    if (!Device_.Initialized())
        return;
    bool ok = false;
    try {
        TZLBArchive archive;
        archive.SetArchiveName(SoundArchivePath);
        archive.Open();
        ok = true;
        // The order fixes the numbers given to PlaySound: 0 a bomb shot, 1 a landing on an intact
        // building, 2 a landing on a damaged one, 3 a wrong key. After a failure the remaining
        // waves are not tried.
        for (const char* wave : {"exp0.wav", "exp1.wav", "exp2.wav", "error0.wav"})
            ok = ok && Waves_.LoadFromArchive(archive, wave);
    } catch (const std::exception&) {
        ok = false;
    }
    if (ok) {
        SoundAvailable = SoundOn = true;
        Device_.Initialize();
    } else {
        Waves_.Clear();
        Device_.Finalize();
    }
}

void TBomberScene::PlaySound(int wave) {
    if (SoundOn && Device_.Initialized())
        Waves_.Play(wave);
}

// Throws when the town cannot be played; StartGame catches that and shows the reason. The old town
// is dropped before the archive is read, so a failure does not bring it back.
void TBomberScene::LoadTown(int index) {
    static const std::vector<TTownItem> none;
    const std::vector<TTownItem>& towns = Towns ? *Towns : none;
    if (index < 0 || index >= int(towns.size()))
        throw std::runtime_error(Translate("BomberNoTowns").toStdString());
    const TTownItem& town = towns[size_t(index)];
    Ground = town.Ground;
    DestroyedStages = 0;
    TotalStages = 0;
    Slots.clear();
    SlotCount = 0;
    ILTown.Clear();

    TZLBArchive archive;
    archive.SetArchiveName(QString::fromStdString(town.ArchivePath));
    archive.Open();
    std::vector<std::string> lines;
    archive.LoadStrings(lines, "town.ini");
    const TTownLayout layout = ParseTownLayout(lines);
    // Only the last part of the path goes into the message, so the student sees the file name
    // without its folder.
    if (layout.Fault != TTownFault::None)
        throw std::runtime_error(
            TownRefusal(QString::fromStdString(town.ArchivePath).section(QLatin1Char('/'), -1), layout)
                .toStdString());

    // Columns stand side by side without gaps: widths 80 and 60 put the third column at 140.
    int x = 0;
    for (const TTownSlotLines& lineSlot : layout.Slots) {
        TBomberSlot slot;
        slot.X = x;
        slot.IntactRoof = lineSlot.IntactRoof;
        for (const TTownStageLine& stage : lineSlot.Stages) {
            const std::string name = PictureName(stage.Member);
            // Columns may share a picture, which is then loaded once. The key has no folder or
            // extension, so two members that differ only in those would share the first one's
            // picture.
            const TPictureItem* item = ILTown.Find(name);
            if (!item) {
                const QImage picture = LoadScaledPictureOrEmpty(archive, stage.Member, Surface_.Ratio());
                item = ILTown.Add(name, picture, 0, 0, kBlack);
            }
            // The first stage listed sets the column's width; later stages do not change it.
            if (slot.StagePicture.empty())
                slot.Width = item->Width();
            slot.StagePicture.push_back(name);
            slot.StageY.push_back(stage.Y);
            // The line bombs land on once this stage is showing: Y 300 and H 25 give 325.
            slot.StageRoof.push_back(SaturatedAdd(stage.Y, stage.H));
        }
        slot.StageCount = int(slot.StagePicture.size());
        // Counts down from intact. With 3 stages, Stage 3 is the untouched building, the landings
        // draw pictures 2, 1 and 0, and at 0 nothing is left to damage.
        slot.Stage = slot.StageCount;
        x += slot.Width;
        TotalStages += slot.StageCount;
        Slots.push_back(std::move(slot));
    }
    SlotCount = int(Slots.size());
    // The background is the bottom layer and covers the whole town: drawn opaque, so a black
    // pixel in it never shows what an earlier frame left there.
    ILTown.Add("background", LoadScaledPictureOrEmpty(archive, "background.bmp", Surface_.Ratio()));
}

// Everything that can fail comes before the first sprite is made and the timer is started, so a
// refused start leaves neither behind. The session is updated even before that, and so also for a
// start that then fails.
bool TBomberScene::StartGame() {
    const QString allowed = cp1250::Decode(Params.AllowedLetters);
    if (Services_.UpdateSession)
        Services_.UpdateSession(Translate("bomber"), allowed, allowed);
    FrameTimer_.SetInterval(kFrameInterval);

    try {
        LoadTown(Params.TownIndex);

        ILInterface.Clear();
        {
            TZLBArchive interface;
            interface.SetArchiveName(InterfaceArchivePath);
            interface.Open();
            const QImage panel = LoadScaledPictureOrEmpty(interface, "panel.bmp", Surface_.Ratio());
            // The panel is optional: without a picture it is not listed, and no sprite is made for
            // it below.
            if (!panel.isNull())
                ILInterface.Add("panel", panel);
        }

        TZLBArchive bomber;
        bomber.SetArchiveName(BomberArchivePath);
        bomber.Open();
        const int ratio = Surface_.Ratio();
        ILBigExplosion.LoadFromArchive(bomber, "BIGEXPLOSION.DXG", ratio);
        ILMidExplosion.LoadFromArchive(bomber, "MIDEXPLOSION.DXG", ratio);
        ILBombExplosion.LoadFromArchive(bomber, "BOMBEXPLOSION.DXG", ratio);
        ILBombs.LoadFromArchive(bomber, "BOMBS.DXG", ratio);
    } catch (const std::exception& e) {
        if (Services_.ShowError)
            Services_.ShowError(LoadFailureReport(e));
        return false;
    }
    // A game whose letters have no bombs could never end.
    if (!LettersHaveBombs()) {
        if (Services_.ShowError)
            Services_.ShowError(Translate("BomberNoBombImages"));
        return false;
    }

    const TPictureItem* background = ILTown.Find("background");
    auto* town = DXSpriteEngine.Make<TImageSprite>();
    town->SetImage(background);
    // Town and panel share the lowest layer, below explosions at 2 and bombs at 3. BombLanded
    // repaints the list item this sprite shows, which is how damage becomes visible.
    town->Z = -2;
    if (const TPictureItem* panel = ILInterface.Find("panel")) {
        auto* sprite = DXSpriteEngine.Make<TImageSprite>();
        sprite->SetImage(panel);
        sprite->Y = background ? background->Height() : 0;
        sprite->Z = -2;
    }

    Speed = Params.Speed;
    Level = 1;
    ShowDiagnostics = false;
    Interval = Params.Interval;
    BombsLeft = Params.LevelCount;
    ShotBombs = WrongKeys = GroundHits = 0;
    KeyQueue.clear();
    // The clock goes on while the game waits for Space or is paused. With an interval of 2000 ms
    // and Space pressed after 3 seconds, the first bomb is released on the first running frame.
    LastSpawnTick = Now = Clock().MonotonicMs();
    NextColumn = Random_.Random(SlotCount);
    Score = LevelStartScore = 0;

    // With every letter allowed the count is the town's pictures, as the game always counted it.
    LetterCount = Params.AllowedLetters.empty() ? ILTown.Count() : int(Params.AllowedLetters.size());
    // The scores are percentages of the letter count: 20 letters with BombScore1 at 50 give 10
    // points for an early hit.
    EarlyPoints = double(LetterCount) * Params.BombScore1 / 100.0;
    LatePoints = double(LetterCount) * Params.BombScore2 / 100.0;
    Penalty = double(Params.ErrorScore) * LetterCount / 100.0;
    // A value of exactly 0 becomes 1, so that hits and mistakes still move the score.
    for (double* points : {&EarlyPoints, &LatePoints, &Penalty})
        if (*points == 0)
            *points = 1;

    Shown_ = true;
    if (OnShownChanged)
        OnShownChanged(true);
    State = TBomberState::WaitingStart;
    FrameTimer_.SetEnabled(true);
    ShowMessage(Translate("press space"), 24, -1);
    return true;
}

const TPictureItem* TBomberScene::BombImage(unsigned char letter) const {
    const std::string name(1, char(letter));
    if (const TPictureItem* exact = ILBombs.Find(name))
        return exact;
    return ILBombs.FindNoCase(name);
}

bool TBomberScene::LettersHaveBombs() const {
    if (ILBombs.Count() == 0)
        return false;
    if (Params.AllowedLetters.empty())
        return true;
    // One letter is enough, because SpawnBomb simply draws again on the next frame when a letter
    // has no picture. Preferred letters need no check: PickLetter turns to the allowed ones about
    // half the time.
    return std::any_of(Params.AllowedLetters.begin(), Params.AllowedLetters.end(),
                       [this](char ch) { return BombImage(static_cast<unsigned char>(ch)) != nullptr; });
}

// Half of the draws go to the preferred letters and the rest to all allowed ones, which may
// include them again. With "ab" preferred and "abcd" allowed, a comes up 3 times in 8 and c once
// in 8. A letter listed twice weighs double.
unsigned char TBomberScene::PickLetter() {
    const std::string& pref = Params.PrefLetters;
    const std::string& allowed = Params.AllowedLetters;
    if (!pref.empty() && Random_.Random(2) == 0)
        return static_cast<unsigned char>(pref[size_t(Random_.Random(int(pref.size())))]);
    if (!allowed.empty())
        return static_cast<unsigned char>(allowed[size_t(Random_.Random(int(allowed.size())))]);
    if (ILBombs.Count() == 0)
        return 0;
    // With every letter allowed, the choice is among the bomb pictures themselves, so the letter
    // drawn has one.
    const std::string& name = ILBombs.Item(Random_.Random(ILBombs.Count()))->Name;
    return name.empty() ? 0 : static_cast<unsigned char>(name[0]);
}

void TBomberScene::SpawnBomb() {
    const TPictureItem* image = BombImage(PickLetter());
    if (!image || SlotCount <= 0)
        return; // the next frame tries again
    DXSpriteEngine.Make<TBombeSprite>(*this, image, NextColumn);
    // Moves on by 1 to 3 columns and wraps round: with 5 columns, column 3 is followed by 4, 0 or
    // 1. With more than 3 columns the same one never comes twice running.
    NextColumn = (NextColumn + Random_.Random(3) + 1) % SlotCount;
    LastSpawnTick = Now;
}

// Called from the bomb's own move, with g as the Y at which it stands on the roof. Takes the
// penalty, starts the explosion, lowers the building by one stage and sets the bomb exploding.
void TBomberScene::BombLanded(TBombeSprite& bomb, int g) {
    // A penalty cannot eat into what was held at the start of the level: with 100 then, 103 now
    // and a penalty of 5, the score becomes 100.
    Score = std::max(Score - Penalty, LevelStartScore);
    TBomberSlot& slot = Slots[size_t(bomb.Column)];
    TExplodeSprite* explosion = nullptr;
    // Has to be asked before the stage is lowered. An intact building gets the middle explosion at
    // roof height, a damaged one the big explosion standing on the ground.
    if (slot.Stage == slot.StageCount) {
        explosion = DXSpriteEngine.Make<TExplodeSprite>(ILMidExplosion);
        explosion->Y = g;
        PlaySound(1);
    } else {
        explosion = DXSpriteEngine.Make<TExplodeSprite>(ILBigExplosion);
        explosion->Y = Ground - explosion->Height;
        PlaySound(2);
    }
    if (slot.Stage > 0) {
        // Lowered before it is used as an index, so the first hit on 3 stages draws picture 2.
        // Other bombs falling on this column meet the new roof line from here on.
        --slot.Stage;
        // The damage is drawn once into the town picture and stays for the rest of the game; a
        // picture at twice the pixels takes it at its own pixels (the surface has its ratio).
        TPictureItem* background = ILTown.Find("background");
        const TPictureItem* stage = ILTown.Find(slot.StagePicture[size_t(slot.Stage)]);
        if (background && stage && !stage->Picture.isNull()) {
            TDrawSurface town(background->Picture);
            DrawPattern(town, *stage, 0, slot.X, slot.StageY[size_t(slot.Stage)]);
            background->Picture = town.Image();
        }
        // Counted even when the stage has no picture to draw; otherwise the total would never be
        // reached and the game could not end.
        ++DestroyedStages;
    }
    // Uses the bomb's X and Width, so it must come before Explode, which changes both.
    explosion->X = int(bomb.X) + (bomb.Width - explosion->Width) / 2;
    bomb.Explode();
    ++GroundHits;
}

void TBomberScene::Frame(int lagCount) {
    if (Closed_)
        return;
    Now = Clock().MonotonicMs();
    if (State == TBomberState::Running) {
        // One key per frame; a quick burst waits in the queue. Keys are judged before the sprites
        // move, against the positions drawn last.
        if (!KeyQueue.empty()) {
            const int code = KeyQueue.front();
            KeyQueue.pop_front();
            HandleKey(code);
        }
        if (LiveBombs < Params.BombsMax && Now - LastSpawnTick >= Interval)
            SpawnBomb();
    } else if (State == TBomberState::Paused && !Message_) {
        // Shown from here and not from TogglePause, so that a level message still on the screen
        // runs out first.
        ShowMessage(Translate("PAUSE"), 36, -1);
    }

    // Bombs land inside this call, so the stage counts tested below are those of this frame.
    DXSpriteEngine.Move(TFrameTimer::MoveTime(FrameTimer_.Interval(), lagCount));
    if (Closed_)
        return; // the end of "GAME OVER" closed the scene
    DXSpriteEngine.Draw(Surface_);
    DrawTexts();

    // The change of state makes this happen once. Keys and landings count only while running, so
    // the score saved here is final.
    if (DestroyedStages == TotalStages && State != TBomberState::GameOver) {
        State = TBomberState::GameOver;
        // The scene closes when this message ends, unless Space, Enter or Escape closes it sooner.
        ShowMessage(Translate("GAME OVER"), 36, kMessageFrames, true);
        if (Services_.SaveScore)
            Services_.SaveScore(RoundedScore());
    }
    Surface_.Flip();
}

void TBomberScene::DrawTexts() {
    QPainter painter(&Surface_.Image());
    painter.setPen(Qt::white);
    painter.setFont(GameFont(QStringLiteral("Arial"), 12, TFontStyles{true}));
    const QFontMetrics metrics = painter.fontMetrics();
    // Takes the middle and the top of the text. drawText wants the left end and the baseline,
    // hence half the width and the ascent.
    const auto centred = [&](int x, int y, const QString& text) {
        painter.drawText(x - metrics.horizontalAdvance(text) / 2, y + metrics.ascent(), text);
    };
    if (ShowDiagnostics) {
        centred(100, 0, QStringLiteral("FPS: %1").arg(FrameTimer_.FrameRate()));
        // glibc counts no allocations; the heap chunks in use are the nearest figure it keeps.
        const struct mallinfo2 heap = mallinfo2();
        centred(100, 30, QStringLiteral("Memory Blocks: %1").arg(qulonglong(heap.uordblks / 16)));
    }
    centred(330, 566, QString::number(RoundedScore()));
    centred(330, 533, QString::number(ShotBombs));
    centred(470, 533, QString::number(WrongKeys));
    centred(470, 566, QString::number(GroundHits));
    centred(34, 559, QString::number(Level));
}

void TBomberScene::KeyDown(int key) {
    if (Closed_)
        return;
    // Cleared on each key-down, because a pause key may bring no character to use the mark up, and
    // the next letter would then be lost.
    SwallowChar = false;
    const bool space = key == Qt::Key_Space;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Must stand before the start below. While the game waits, TogglePause does nothing, and Space
    // then starts it; the other way round, the same press would start and at once pause.
    if (key == Qt::Key_Pause || key == Qt::Key_F10 || space) {
        TogglePause();
        SwallowChar = true;
    }
    if (space || enter) {
        if (State == TBomberState::WaitingStart) {
            State = TBomberState::Running;
            RemoveMessage();
            // Enter also starts the game, and its character would otherwise be judged as a wrong
            // key.
            SwallowChar = true;
        }
        if (State == TBomberState::GameOver)
            CloseScene();
    } else if (key == Qt::Key_Escape) {
        CloseScene();
    } else if (key == Qt::Key_F3) {
        ShowDiagnostics = !ShowDiagnostics;
    } else if (key == Qt::Key_F2) {
        if (SoundAvailable)
            SoundOn = !SoundOn;
    }
}

void TBomberScene::KeyChar(unsigned char ch) {
    if (Closed_)
        return;
    // Characters typed while the game is not running are dropped, not kept for later.
    if (State == TBomberState::Running && !SwallowChar)
        KeyQueue.push_back(ch);
    SwallowChar = false;
}

void TBomberScene::HandleKey(int code) {
    // The first falling bomb with this letter in the engine's order is taken, and only that one,
    // even if others carry the same letter.
    for (int i = 0; i < DXSpriteEngine.Count(); ++i) {
        auto* bomb = dynamic_cast<TBombeSprite*>(DXSpriteEngine.Sprite(i));
        if (!bomb || bomb->Dead || bomb->Phase != TBombPhase::Falling || bomb->Letter != code)
            continue;
        // Half of the way down to the present roof. With the roof at 400 and a bomb 30 high it is
        // 185: Y 184 earns the early points, 185 the late ones.
        const int half = (Slots[size_t(bomb->Column)].RoofLine() - bomb->Height) / 2;
        Score += int(bomb->Y) < half ? EarlyPoints : LatePoints;
        bomb->Explode();
        PlaySound(0);
        ++ShotBombs;
        if (--BombsLeft <= 0)
            LevelUp();
        // Leaves at once, since LevelUp may have added a message sprite to the list being walked.
        return;
    }
    ++WrongKeys;
    Score = std::max(Score - Penalty, LevelStartScore);
    PlaySound(3);
}

// Level still holds the level just finished and serves as the exponent. Each value is worked out
// from the starting one, so rounding does not build up: 10 bombs with a factor of 1.25 give 12 at
// level 2 (12.5) and 16 at level 3 (15.625), where going on from 12 would give 15.
void TBomberScene::LevelUp() {
    const int l = Level;
    BombsLeft = RoundEven(std::pow(Params.LevelDelta, l) * Params.LevelCount);
    Speed = std::pow(Params.SpeedDelta, l) * Params.Speed;
    Interval = RoundEven(std::pow(Params.IntervalDelta, l) * Params.Interval);
    Score += double(Params.LevelScore) * LetterCount;
    // Follows the bonus, so later penalties cannot take the bonus away.
    LevelStartScore = Score;
    ++Level;
    ShowMessage(Translate("LEVEL") + QLatin1Char(' ') + QString::number(Level), 36, kMessageFrames);
    // Clears the sky for the new level without points or sound. The bomb just shot is already
    // exploding and is passed over.
    for (int i = 0; i < DXSpriteEngine.Count(); ++i) {
        auto* bomb = dynamic_cast<TBombeSprite*>(DXSpriteEngine.Sprite(i));
        if (bomb && !bomb->Dead && bomb->Phase == TBombPhase::Falling)
            bomb->Explode();
    }
}

void TBomberScene::TogglePause() {
    if (State == TBomberState::Running) {
        // Does nothing else: Frame puts up the pause text, and keys already queued are judged
        // after the game resumes. Waiting and finished games ignore the toggle.
        State = TBomberState::Paused;
    } else if (State == TBomberState::Paused) {
        State = TBomberState::Running;
        RemoveMessage();
    }
}

void TBomberScene::CloseScene() {
    if (Closed_)
        return;
    // Set before the sprites are cleared, so a message whose ending closes the scene cannot run
    // this a second time.
    Closed_ = true;
    Shown_ = false;
    if (OnShownChanged)
        OnShownChanged(false);
    FrameTimer_.SetEnabled(false);
    Surface_.Fill(0xFF000000);
    Surface_.Flip();
    Message_ = nullptr;
    DXSpriteEngine.Clear();
    if (Services_.Closed)
        Services_.Closed(Level, RoundedScore());
}

int TBomberScene::RoundedScore() const {
    return RoundEven(Score);
}

// Shows one message at a time, replacing any earlier one. A lifetime of -1 goes with the texts
// that stay until a key press removes them.
void TBomberScene::ShowMessage(const QString& text, int fontSize, int lifetime, bool closesScene) {
    RemoveMessage();
    Message_ = TMessageSprite::Create(
        Surface_,
        [this, closesScene](TMessageSprite* sprite) {
            // A newer message may have taken its place by now, and that pointer must be kept.
            if (Message_ == sprite)
                Message_ = nullptr;
            if (closesScene)
                CloseScene();
        },
        lifetime, TFontStyles{true}, QStringLiteral("Arial"), fontSize, text, DXSpriteEngine);
}

void TBomberScene::RemoveMessage() {
    // Forgotten before it is removed, so the ending callback no longer finds it as the current
    // message. The engine is asked first whether it still holds the sprite.
    TMessageSprite* message = std::exchange(Message_, nullptr);
    if (message && DXSpriteEngine.Contains(message))
        DXSpriteEngine.Remove(message);
}

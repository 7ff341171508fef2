// TStdLessonForm: the page in which one exercise is typed. It hosts the typing table and the
// on-screen keyboard, keeps the clock with pauses taken out, shows live counters, runs the
// metronome and the key sounds, and at the end saves the keystroke statistics and opens the results.
// The clock, the pauses, the counters and the statistics are its TLessonSession's; the page shows
// them and forwards the table's key reports.
#pragma once

#include "common/SoundOutput.h"
#include "lesson/LessonSession.h"
#include "ui/PageForm.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QFrame;
class QLabel;
class QProgressBar;
class QSlider;
class QTimer;
class TKeyboard;
class TTyButton;
class TTyCheckbox;
class TTyImage;
class TTyLanguage;
class TTypingTable;

// The four lesson sounds (0 metronome, 1 error, 2 Enter, 3 key), decoded once when they are read.
// The audio output (the sound module) is loaded by the first Play: a lesson with sound off never
// starts the audio system. Without an output every Play is silent.
class TLessonWaves {
public:
    static constexpr int kCount = 4;
    // Member names in wave order for a machine type ("metronom1.wav", "error%d.wav", ...).
    static std::array<std::string, kCount> MemberNames(int machineType);

    TLessonWaves();
    ~TLessonWaves();
    TLessonWaves(const TLessonWaves&) = delete;
    TLessonWaves& operator=(const TLessonWaves&) = delete;

    // Reads the members from "sounds.zlb" in the program folder; a missing archive or member
    // leaves that sound silent. Returns how many sounds are ready.
    int Load(int machineType);
    bool Loaded(int index) const;
    // Whether the audio system was started (by the first Play of a loaded sound).
    bool Started() const { return Started_; }
    // Starts the sound without waiting, over whatever still sounds (the same sound too).
    void Play(int index);

private:
    bool Started_ = false;
    TSoundOutput* Output_ = nullptr;
    std::array<TSoundClip, kCount> Clips_;
};

// The instruction page named by an exercise's "#inst" (or, when that is empty, "#htmlinst")
// entry, as a path relative to the program folder; empty when there is none.
QString InstructionPage(const std::vector<std::string>& sourceLines);

class TStdLessonForm : public TPageForm {
    Q_OBJECT
public:
    explicit TStdLessonForm(QWidget* parent = nullptr);
    ~TStdLessonForm() override;

    // Entry points, called right after the frame's ShowLessonWindow. Texts are cp1250 bytes. Each
    // returns false when there is nothing to type: the student is told, nothing is recorded and
    // the page that started the exercise is shown again.
    bool StartStandardExercise(const QString& path, const std::string& category, const std::string& itemName);
    bool StartTextExercise(const QString& path, const std::string& category, const std::string& itemName);
    bool StartWordExercise(const std::string& allowed, const std::string& preferred, int count,
                           const std::string& title, const std::string& description);
    bool StartLetterExercise(std::string allowed, std::string preferred, int count, const std::string& title,
                             const std::string& description);

    void Setup();
    void Start();

    // The table's callback.
    void TypedKey(unsigned char expected, unsigned char typed);
    void SetRunState(TRunState n);
    void LoadKeyboard(int mode);
    void ShowInstructions();
    void RefreshCounters();
    void PlaySound(int index);
    void FinishExercise();

    // Handlers of the timers and controls.
    void Timer1Timer();
    void Timer2Timer();
    void MetronomSliderChange();
    void MetronomCheckBoxClick();
    void BtsTipsClick();
    void BtsPauseCheckBoxClick();
    void BtsHelpClick();
    void CheckBoxFingersClick();
    void BtsExitClick();

    TLessonSession& Session() { return *Session_; }
    TRunState RunState() const { return Session_->RunState(); }
    int64_t StartTick() const { return Session_->StartTick(); }
    int64_t LastKeyTick() const { return Session_->LastKeyTick(); }
    int Autopause() const { return Session_->Autopause(); }
    const TStatList* Stats() const { return Session_->Stats(); }
    const std::string& Category() const { return Category_; }
    const std::string& ItemName() const { return ItemName_; }
    // How often each sound was asked for (whether or not a device plays it).
    const std::array<int, TLessonWaves::kCount>& SoundRequests() const { return SoundRequests_; }

    bool SoundOn = true;
    bool SoundKeyOn = true;
    bool SoundErrorOn = true;
    bool SoundMetronomOn = true;
    int SoundMachineType = 1;

    TTypingTable* Table = nullptr;
    TKeyboard* Keyboard = nullptr;
    TTyImage* Background = nullptr;
    QFrame* Shape1 = nullptr;
    QSlider* MetronomSlider = nullptr;
    QCheckBox* MetronomCheckBox = nullptr;
    QLabel* MetronomLabel = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QLabel* LabelProgress = nullptr;
    QLabel* LabelTime = nullptr;
    QLabel* TimeLabel = nullptr;
    QLabel* LabelCorrect = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* LabelSpeed = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* LabelErrors = nullptr;
    QLabel* Label1 = nullptr;
    QCheckBox* CheckBoxFingers = nullptr;
    TTyButton* BtsTips = nullptr;
    TTyCheckbox* BtsPauseCheckBox = nullptr;
    TTyButton* BtsHelp = nullptr;
    TTyButton* BtsExit = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
    TTyLanguage* TyLanguage1 = nullptr;
    QLabel* SavingLabel = nullptr; // "saving..." while the database is busy at the end

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Common tail of the entry points: reports the activity, creates the statistics list, runs
    // Setup, loads with `load`, and starts when there is something to type.
    bool Begin(const std::string& category, const std::string& itemName, std::unique_ptr<TStatList> stats,
               const std::function<void()>& load);
    void NothingToType(const QString& notice);
    // Sizes and places the four counters so that their widest figures fit.
    void PlaceCounters();
    void CloseLesson();
    void StoreMetronomSettings();
    // The timers and the pause button as the session's run state has them.
    void ShowRunState(bool changed);

    std::unique_ptr<TLessonSession> Session_;
    std::string Category_;
    std::string ItemName_;
    QString TextPath_; // the exercise file being loaded, for its error message
    TLessonWaves Waves_;
    std::array<int, TLessonWaves::kCount> SoundRequests_{};
    bool Closing_ = false;
    bool FromFile_ = false;
    bool Shown_ = false;
};

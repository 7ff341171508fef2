// TLessonSession: one exercise's clock, pauses and counters without a window. It reads the
// typing logic the student types into, times every keystroke on the program clock, records it in
// the exercise's statistics list and, at the end, hands that record over to be saved. The lesson
// window shows what it holds and forwards the table's key reports to it.
#pragma once

#include "lesson/TypingLogic.h"
#include "stats/tempstat.h"

#include <cstdint>
#include <memory>

// Running: the clock counts. Paused: it stands (an instruction or help page is open, the pause
// button, an autopause). The values are the ones the lesson has always used.
enum class TRunState : uint8_t { Paused = 0, Running = 2 };

// The live figures the lesson window shows.
struct TLessonCounters {
    int Keys = 0; // net of Backspaces, wrong ones included
    int Errors = 0;
    int TextLength = 0;
    int64_t ElapsedMs = 0; // pauses taken out
    double Speed = 0;      // keys a minute
    double Accuracy = 100; // percent
};

// What the owner does after a key report.
enum class TKeySound { None, Key, Enter, Error };

struct TKeyOutcome {
    bool Resumed = false;  // the report ended a pause
    bool Finished = false; // the text is complete: the owner ends the exercise (Finish)
    TKeySound Sound = TKeySound::None;
};

class TLessonSession {
public:
    explicit TLessonSession(const TTypingLogic& logic);

    // One session serves one exercise. It starts paused with the clock at zero; the table's
    // load notice starts it. The statistics list is owned from here on.
    void Begin(std::unique_ptr<TStatList> stats) { Stats_ = std::move(stats); }
    // The "Autopause" setting, in seconds.
    void SetAutopause(int seconds) { Autopause_ = seconds; }

    TRunState RunState() const { return RunState_; }
    bool Running() const { return RunState_ == TRunState::Running; }
    // Pauses or resumes. Returns false, and changes nothing, when already in that state.
    bool SetRunState(TRunState state);
    // Forgets when the last pause began (the lesson's start does this once its instruction page
    // has closed).
    void ForgetPause() { PauseStart_ = 0; }

    // A report of the typing table (see TTypingLogic::OnKeyTyped): any report resumes; a
    // keystroke with an expected and a typed character is recorded with the time since the
    // previous keystroke, the load or the resume.
    TKeyOutcome KeyTyped(unsigned char expected, unsigned char typed);

    // True once no key has come for longer than the autopause (checked every second).
    bool AutopauseDue() const;

    TLessonCounters Counters() const;

    // The end of a completed exercise: pauses and hands over the exercise's record (null when the
    // session had none) for the save (stats/ExerciseSave.h).
    std::unique_ptr<TStatList> Finish();
    // The end of an abandoned exercise: nothing is saved.
    void Abandon();

    const TStatList* Stats() const { return Stats_.get(); }
    int64_t StartTick() const { return StartTick_; }
    int64_t LastKeyTick() const { return LastKeyTick_; }
    int64_t PauseStart() const { return PauseStart_; }
    int Autopause() const { return Autopause_; }

private:
    const TTypingLogic& Logic_;
    std::unique_ptr<TStatList> Stats_;
    int64_t StartTick_ = 0;   // elapsed time = now - StartTick_; moved on by every pause
    int64_t LastKeyTick_ = 0; // the last reported keystroke, the load or the last resume
    int64_t PauseStart_ = 0;  // when the current pause began
    int Autopause_ = 5;
    TRunState RunState_ = TRunState::Paused;
};

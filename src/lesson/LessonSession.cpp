#include "lesson/LessonSession.h"

#include "common/Clock.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace {

int64_t Now() {
    return Clock().MonotonicMs();
}

} // namespace

TLessonSession::TLessonSession(const TTypingLogic& logic) : Logic_(logic) {}

bool TLessonSession::SetRunState(TRunState state) {
    if (state == RunState_)
        return false;
    const int64_t now = Now();
    if (state == TRunState::Paused) {
        PauseStart_ = now;
    } else {
        StartTick_ += now - PauseStart_;
        LastKeyTick_ = now;
    }
    RunState_ = state;
    return true;
}

TKeyOutcome TLessonSession::KeyTyped(unsigned char expected, unsigned char typed) {
    TKeyOutcome out;
    // A key that ends a pause was being reached for while the clock ran up to the pause: it keeps
    // that interval, so it is counted (with its error) like any other key.
    const bool resumes = RunState_ != TRunState::Running && PauseStart_ != 0;
    const int64_t beforePause = std::max<int64_t>(1, PauseStart_ - LastKeyTick_);
    out.Resumed = SetRunState(TRunState::Running);
    if (Logic_.Finished()) {
        out.Finished = true;
        return out;
    }
    // Backspace, the completion call and unmatched line-end keys carry no keystroke.
    if (expected == 0)
        return out;
    const int64_t now = Now();
    if (typed != 0) {
        const int64_t interval = resumes ? beforePause : now - LastKeyTick_;
        if (Stats_)
            Stats_->AddKey(expected, typed, int32_t(std::min<int64_t>(interval, INT32_MAX)));
        if (expected != typed)
            out.Sound = TKeySound::Error;
        else
            out.Sound = typed == typing::kEnter ? TKeySound::Enter : TKeySound::Key;
    }
    // Also for the load notice, so the first interval runs from the load.
    LastKeyTick_ = now;
    return out;
}

bool TLessonSession::AutopauseDue() const {
    return Now() - LastKeyTick_ > int64_t(Autopause_) * 1000;
}

TLessonCounters TLessonSession::Counters() const {
    TLessonCounters c;
    c.Keys = Logic_.KeyCount();
    c.Errors = Logic_.ErrorCount();
    c.TextLength = Logic_.TextLength();
    // While paused the clock stands at the moment the pause began.
    c.ElapsedMs = StartTick_ == 0 ? 0 : std::max<int64_t>(0, (Running() ? Now() : PauseStart_) - StartTick_);
    const double minutes = c.ElapsedMs / 60000.0;
    c.Speed = minutes > 0 ? c.Keys / minutes : 0.0;
    c.Accuracy = c.Keys <= 0 ? 100.0 : double(c.Keys - c.Errors) / c.Keys * 100.0;
    return c;
}

std::unique_ptr<TStatList> TLessonSession::Finish() {
    SetRunState(TRunState::Paused);
    return std::move(Stats_);
}

void TLessonSession::Abandon() {
    Stats_.reset();
}

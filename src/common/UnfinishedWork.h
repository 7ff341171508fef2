// Work the program must finish before it ends on a signal: an exercise being saved, which the
// student typed for minutes. A quit requested meanwhile waits for the last such work to end.
#pragma once

#include <functional>

class TUnfinishedWork {
public:
    TUnfinishedWork();
    ~TUnfinishedWork();
    TUnfinishedWork(const TUnfinishedWork&) = delete;
    TUnfinishedWork& operator=(const TUnfinishedWork&) = delete;
};

// True while any TUnfinishedWork lives.
bool WorkUnfinished();

// Runs `quit` now when no work is unfinished; else once the last work has ended, from the event
// loop (after the code that finished the work has returned). A later request replaces an earlier
// one that has not run yet.
void QuitWhenWorkDone(std::function<void()> quit);

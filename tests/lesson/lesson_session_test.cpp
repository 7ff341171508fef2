// The lesson session without a window: a whole exercise typed into the real typing logic on a
// fake clock, with an instruction page, an autopause, the pause button and the end.
#include "LessonSessionFixture.h"

#include <gtest/gtest.h>

TEST_F(LessonSessionTest, ClockPausesAndKeystrokesOfAWholeExercise) {
    EXPECT_EQ(Session.RunState(), TRunState::Paused);
    ASSERT_TRUE(Logic.Prepare()); // the load notice starts the clock
    EXPECT_EQ(Session.RunState(), TRunState::Running);
    EXPECT_TRUE(Last.Resumed);
    EXPECT_TRUE(Session.Stats()->Items.empty()); // the load notice is no keystroke

    const auto& items = Session.Stats()->Items;
    const struct TStep {
        const char* What;
        int64_t AfterMs; // the clock moves on first
        TDo Do;
        unsigned char Key;
        TRunState State;
        int64_t ElapsedMs;
        size_t Items;
        int32_t LastInterval; // of the newest keystroke record
        TKeySound Sound;
        int Keys, Errors;
    } steps[] = {
        {"the instruction page opens at once", 0, TDo::InstructionOpens, 0, TRunState::Paused, 0, 0, 0,
         TKeySound::None, 0, 0},
        {"its 30 s are taken out", 30000, TDo::InstructionCloses, 0, TRunState::Running, 0, 0, 0,
         TKeySound::None, 0, 0},
        {"the first key runs from the resume", 700, TDo::Key, 'a', TRunState::Running, 700, 1, 700,
         TKeySound::Key, 1, 0},
        {"a wrong key", 300, TDo::Key, 'x', TRunState::Running, 1000, 2, 300, TKeySound::Error, 2, 1},
        {"Backspace: no record, one key less", 100, TDo::Key, kBackspace, TRunState::Running, 1100, 2, 300,
         TKeySound::None, 1, 1},
        {"the next key runs from the last keystroke", 300, TDo::Key, 'b', TRunState::Running, 1400, 3, 400,
         TKeySound::Key, 2, 1},
        {"5 s without a key: still running", 5000, TDo::Timer, 0, TRunState::Running, 6400, 3, 400,
         TKeySound::None, 2, 1},
        {"the next tick: autopause, the waiting counted", 1000, TDo::Timer, 0, TRunState::Paused, 7400, 3,
         400, TKeySound::None, 2, 1},
        {"paused: the clock stands", 60000, TDo::Look, 0, TRunState::Paused, 7400, 3, 400, TKeySound::None, 2,
         1},
        {"a key resumes and keeps its time up to the pause", 2000, TDo::Key, 'c', TRunState::Running, 7400, 4,
         6000, TKeySound::Key, 3, 1},
        {"the next key runs from the resume", 300, TDo::Key, 'd', TRunState::Running, 7700, 5, 300,
         TKeySound::Key, 4, 1},
        {"the pause button pauses", 100, TDo::PauseButton, 0, TRunState::Paused, 7800, 5, 300,
         TKeySound::None, 4, 1},
        {"and resumes", 9000, TDo::PauseButton, 0, TRunState::Running, 7800, 5, 300, TKeySound::None, 4, 1},
        {"a key after it runs from the resume", 250, TDo::Key, 'e', TRunState::Running, 8050, 6, 250,
         TKeySound::Key, 5, 1},
        {"the last character", 200, TDo::Key, 'f', TRunState::Running, 8250, 7, 200, TKeySound::Key, 6, 1},
    };
    for (const TStep& s : steps) {
        SCOPED_TRACE(s.What);
        Fake.Advance(s.AfterMs);
        Do(s.Do, s.Key);
        EXPECT_EQ(Session.RunState(), s.State);
        const TLessonCounters c = Session.Counters();
        EXPECT_EQ(c.ElapsedMs, s.ElapsedMs);
        EXPECT_EQ(c.Keys, s.Keys);
        EXPECT_EQ(c.Errors, s.Errors);
        ASSERT_EQ(items.size(), s.Items);
        if (!items.empty()) {
            EXPECT_EQ(items.back().Interval, s.LastInterval);
        }
        EXPECT_EQ(Last.Sound, s.Sound);
    }
    EXPECT_EQ(items[1].WrongChar, 'x');
    EXPECT_EQ(items[1].Key, 'b');
    EXPECT_EQ(items[3].WrongChar, 0); // the key that ended the autopause was right

    // The line end completes the text: no record, the owner is told to finish.
    Fake.Advance(150);
    Do(TDo::Key, kEnter);
    EXPECT_TRUE(Last.Finished);
    EXPECT_EQ(items.size(), 7u);
    const std::unique_ptr<TStatList> record = Session.Finish(); // handed over for the save
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Items.size(), 7u);
    EXPECT_EQ(Session.RunState(), TRunState::Paused);
    EXPECT_EQ(Session.Stats(), nullptr);
    Fake.Advance(10000);
    EXPECT_EQ(Session.Counters().ElapsedMs, 8400);
}

TEST_F(LessonSessionTest, CountersShowSpeedAndAccuracy) {
    // Speed is keys per minute and accuracy the share of keys without error: 100 keys in 30 s give
    // 200, and 3 errors among them give 97. With no keys or no time there is nothing to divide by,
    // and the result must still be 0 and 100.
    const struct {
        int Keys, Errors;
        int64_t AfterMs;
        double Speed, Accuracy;
    } cases[] = {
        {0, 0, 0, 0, 100},                                // before the first key
        {0, 0, 30000, 0, 100},                            // time alone makes no speed
        {100, 3, 30000, 200, 97}, {10, 10, 60000, 10, 0}, // every key wrong
        {-1, 0, 60000, -1, 100},                          // Backspace before any key
    };
    for (const auto& c : cases) {
        // A new logic and session for each case, so elapsed time starts from zero although the
        // fixture's clock keeps moving forward.
        TTypingLogic logic;
        logic.LoadLines({"abc"});
        TLessonSession session(logic);
        logic.OnKeyTyped = [&](unsigned char e, unsigned char t) { session.KeyTyped(e, t); };
        ASSERT_TRUE(logic.Prepare());
        logic.SetKeyCount(c.Keys);
        logic.SetErrorCount(c.Errors);
        Fake.Advance(c.AfterMs);
        const TLessonCounters counters = session.Counters();
        EXPECT_EQ(counters.ElapsedMs, c.AfterMs);
        EXPECT_DOUBLE_EQ(counters.Speed, c.Speed) << c.Keys << " keys";
        EXPECT_DOUBLE_EQ(counters.Accuracy, c.Accuracy) << c.Keys << " keys";
        EXPECT_EQ(counters.TextLength, 5);
    }
}

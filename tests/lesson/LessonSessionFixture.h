// The lesson session's test fixture, shared by the tests of the session alone and of its save.
#pragma once

#include "common/Clock.h"
#include "lesson/LessonSession.h"
#include "lesson/TypingLogic.h"
#include "support/FakeClock.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <memory>

constexpr unsigned char kBackspace = 8;
constexpr unsigned char kEnter = 13;

// A session over the real typing logic on a fake clock, driven the way the lesson window drives it.
class LessonSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        Logic.LoadLines({"abcdef"});
        Logic.OnKeyTyped = [this](unsigned char e, unsigned char c) { Last = Session.KeyTyped(e, c); };
        Session.Begin(std::make_unique<TStatList>(1, 1, "Teksty", "t.txt", "Pierwszy"));
        Session.SetAutopause(5);
    }
    // What the lesson window does with the session, step by step.
    enum class TDo { Look, Key, PauseButton, Timer, InstructionOpens, InstructionCloses };
    void Do(TDo what, unsigned char key = 0) {
        Last = TKeyOutcome{};
        switch (what) {
        case TDo::Look:
            break;
        case TDo::Key:
            Logic.TypeKey(key);
            break;
        case TDo::PauseButton:
            Session.SetRunState(Session.Running() ? TRunState::Paused : TRunState::Running);
            break;
        case TDo::Timer: // the window's one-second timer
            if (Session.AutopauseDue())
                Session.SetRunState(TRunState::Paused);
            break;
        case TDo::InstructionOpens:
            Session.SetRunState(TRunState::Paused);
            break;
        case TDo::InstructionCloses: // the exercise's start ends this way
            Session.SetRunState(TRunState::Running);
            Session.ForgetPause();
            break;
        }
    }

    TFakeClock Fake{QDateTime(QDate(2026, 3, 2), QTime(8, 15)), 1000};
    TClockOverride UseFake{Fake};
    TTypingLogic Logic;
    TLessonSession Session{Logic};
    TKeyOutcome Last;
};

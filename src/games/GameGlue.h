// The glue both games share between their scene and the program: the direct start from the
// command line, the score's save, the top-ten page, the start's errors and the way back to a
// course step whose game did not start.
#pragma once

#include "games/GamePage.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

struct TTableDef;

// The logged-on student, or -1 (no database, nobody logged on).
int CurrentStudent(const TGameFrame& games);

// Runs `start` once, as soon as no modal window is open and a student is logged on (never once
// the frame is gone).
void StartWhenLoggedOn(TGameFrame& games, std::function<void()> start);

// The scene's report of what the student is doing, passed on to the frame.
void UpdateGameSession(const TGameFrame& games, const QString& info1, const QString& info2,
                       const QString& info3);

// Stores `score` in the scores `table` for the logged-on student (nobody: nothing). A failure is
// returned as the message to tell ("<notSavedKey's message>\n<error>"); empty when stored.
QString StoreGameScore(const TGameFrame& games, const TTableDef& table, int score, const char* notSavedKey);

// Tells the lines of what a game refused to load in one warning, once the current event is done.
void TellRefused(const std::vector<QString>& refused);

// Runs a game's start; an error it throws is shown in a message and counts as not started.
bool RunGameStart(const std::function<bool()>& start);

// A course step's game that did not start goes back to the course.
void ReturnUnlessStarted(const TGameFrame& games, bool started);

// The game's top-ten page (made on first use over the games' frame) with `score`, shown.
template <class TPage> TPage* ShowTopTenPage(TGameFrame& games, QPointer<TPage>& page, int score) {
    if (!page)
        page = new TPage(games.Context, games.Frame);
    page->SetScore(score);
    games.Show(page);
    return page;
}

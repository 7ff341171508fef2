// The bomber game on the main frame: the frame's town list built when first needed, the starts from the
// game chooser and from a course step, and the bomber's top-ten page.
#pragma once

#include "games/BomberTowns.h"

#include <string>

class TBomberTopTenForm;
class TGameFrame;

// Builds the town list of `games` once, when it is first needed (the game chooser, a bomber
// game's start); later calls do nothing. Towns that cannot be read, or whose layout is
// inconsistent, are left out, and the student is told why.
void LoadTowns(TGameFrame& games);
// "--bomber" on the command line: a game with every letter at the first difficulty in the default
// town once a student is logged on (the frame installs it at the end of its creation).
void InstallBomberDirectStart(TGameFrame& games);

// Starts a bomber game with the given letter sets (cp1250; an empty allowed set means all letters),
// difficulty row (1 to 3, the chooser's level index + 1) and town (index into the town list). False,
// after telling the student why, when it could not start.
bool StartBomberGame(TGameFrame& games, const std::string& allowed, const std::string& preferred,
                     int difficulty, int town);
// A course step "Bomber": difficulty row from the step (1 to 3), town drawn at random; when the
// game cannot start, the page that started it is shown again.
void StartBomberFromCourse(TGameFrame& games, const std::string& allowed, const std::string& preferred,
                           int level);
// Shows the bomber's top-ten page with the level reached and the score of the game just played.
TBomberTopTenForm* ShowBomberTopTen(TGameFrame& games, int level, int score);

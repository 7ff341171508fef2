// The bomber game on the main frame: the frame's town list built at start-up, the starts from the
// game chooser and from a course step, and the bomber's top-ten page.
#pragma once

#include "games/BomberTowns.h"

#include <string>

class TBomberTopTenForm;
class TGameFrame;

// Builds the town list of `games` once (the frame calls it at the end of its creation, which also
// installs the direct start "--bomber"); later calls do nothing. Towns that cannot be read, or
// whose layout is inconsistent, are left out.
void LoadTowns(TGameFrame& games);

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

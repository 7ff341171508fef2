// The bomber game on the main frame: the program-wide town list built at start-up, the starts from
// the game chooser and from a course step, and the bomber's top-ten page.
#pragma once

#include <string>
#include <vector>

class TBomberTopTenForm;

// One town archive found by the town mask of "bomber\bomber.zlb"'s "config.ini".
struct TTownItem {
    std::string ArchivePath; // a real file path (UTF-8 on disk)
    std::string TownName;    // cp1250, the description's `name`
    int Ground = 0;          // y of the ground line on the screen
    bool IsDefault = false;  // the file name equals `DefTown`, ignoring case
};

// Builds the program-wide town list once (the frame calls it at the end of its creation); later
// calls do nothing. Towns that cannot be read, or whose layout is inconsistent, are left out.
void LoadTowns();
// The town list in the order found (empty before LoadTowns or when no town could be read).
const std::vector<TTownItem>& TownList();

// Starts a bomber game with the given letter sets (cp1250; an empty allowed set means all letters),
// difficulty row (1 to 3, the chooser's level index + 1) and town (index into TownList()). False,
// after telling the student why, when it could not start.
bool StartBomberGame(const std::string& allowed, const std::string& preferred, int difficulty, int town);
// A course step "Bomber": difficulty row from the step (1 to 3), town drawn at random; when the
// game cannot start, the page that started it is shown again.
void StartBomberFromCourse(const std::string& allowed, const std::string& preferred, int level);
// Shows the bomber's top-ten page with the level reached and the score of the game just played.
TBomberTopTenForm* ShowBomberTopTen(int level, int score);

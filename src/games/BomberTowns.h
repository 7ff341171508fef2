// The bomber's towns without windows: the program-wide town list that the scene plays and the
// game chooser offers, rebuilt from the bomber's archives (BomberTowns.cpp).
#pragma once

#include <QString>
#include <string>
#include <vector>

// One town archive found by the town mask of "bomber\bomber.zlb"'s "config.ini".
struct TTownItem {
    std::string ArchivePath; // a real file path (UTF-8 on disk)
    std::string TownName;    // cp1250, the description's `name`
    int Ground = 0;          // y of the ground line on the screen
    bool IsDefault = false;  // the file name equals `DefTown`, ignoring case
};

// Rebuilds the program-wide town list from "bomber\bomber.zlb"'s "config.ini" and the archives its
// mask finds (LoadTowns does this once). Returns the explanation of each town left out because its
// layout cannot be played (archives that cannot be read at all are left out silently).
std::vector<QString> ReloadTowns();
bool TownsLoaded();

// The town list in the order found (empty before LoadTowns or when no town could be read).
const std::vector<TTownItem>& TownList();

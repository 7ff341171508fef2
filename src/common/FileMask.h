// The folder masks of data files ("courses\\full\\l_*.txt", the bomber's town mask): one matcher
// for the wildcard part, shared by the exercise chooser and the games.
#pragma once

#include <QString>

// True when the file name `name` matches the folder mask's last part `mask`: "*" stands for any
// run of characters (none included), "?" for exactly one, and letters match without regard to
// case. Every other character stands for itself ("[" included, as in the masks of a file dialog).
bool MatchesFileMask(const QString& name, const QString& mask);

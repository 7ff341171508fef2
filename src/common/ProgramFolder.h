// Where the program's files are: every data file is named relative to the program folder with
// "\" separators, and Linux names are case-sensitive while the data's names are not.
#pragma once

#include <QString>

// The program folder with a trailing "/". It is the executable's folder unless set explicitly.
QString ProgramFolder();
void SetProgramFolder(const QString& folder);

// The program folder followed by `relativeName` ("\" becomes "/"). Each part of the name that does
// not exist exactly is matched without regard to letter case in its folder, and the real name is
// used; parts that match nothing (or hold wildcards) are kept as written.
QString ProgramFolderPath(const QString& relativeName);

// The same case-insensitive resolution for any path (absolute or relative to the working folder).
QString ResolvePathCase(const QString& path);

// Every path read from data (scenario steps, archive masks, the program's own archives and settings
// file) must lead inside the program folder once links and ".." are followed; only the file a
// student picks himself may lie anywhere.
//
// Where `path` really leads: links and ".." followed as the system follows them; for a name that
// does not exist (or a link to nothing), the real place it would be. Empty when links loop.
QString RealPath(const QString& path);
// Whether `path`, links followed, is the program folder or lies inside it.
bool InsideProgramFolder(const QString& path);
// Whether `path` names something of the program folder: formed from it (as ProgramFolderPath's
// results are, "..\\" and all) or lying in it as written. Such a path must also lead inside.
bool NamedInProgramFolder(const QString& path);
inline bool LeadsOutOfProgramFolder(const QString& path) {
    return NamedInProgramFolder(path) && !InsideProgramFolder(path);
}
// The message that refuses a path leading out, naming it as the data wrote it.
QString PathOutsideMessage(const QString& shown);

// Where the program keeps what it writes. A program folder it may write holds the settings file
// and the database folder itself, so a copied folder carries everything with it. An installed
// folder (the installer leaves the file kInstalledMarker in it, which also holds when the user
// could write there, as root can) or one the user cannot write is never written: the user's
// settings then live in $XDG_CONFIG_HOME/typoria/typoria.ini, the local database in
// $XDG_DATA_HOME/typoria/data/, and the program folder's own "typoria.ini", if any, supplies every
// key the user's file lacks (an administrator's defaults, say a classroom's "DBPath").
inline constexpr char kInstalledMarker[] = "installed.txt";
bool ProgramFolderIsWritable();

// The settings file the program reads and writes.
QString SettingsFileName();
// The read-only defaults beneath it: the program folder's "typoria.ini" when the settings file is
// elsewhere, else empty.
QString SettingsDefaultsFileName();
// The folder of the local database: the program folder's "data", or the user's data folder
// (made, private to the user, when missing).
QString LocalDatabaseFolder();

// $XDG_CONFIG_HOME/typoria and $XDG_DATA_HOME/typoria, with ~/.config and ~/.local/share when the
// variable is unset, empty or not an absolute path.
QString UserConfigFolder();
QString UserDataFolder();

// Makes the folder and any missing folder above it, each new one readable by its owner only.
bool MakePrivateFolder(const QString& path);

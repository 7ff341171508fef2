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

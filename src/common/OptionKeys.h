// Every settings key of the program, defined once with its section and default value.
#pragma once

#include <climits>

struct TBoolKey {
    const char* Section;
    const char* Name;
    bool Default;
};
// A number outside Min..Max reads as the default.
struct TIntKey {
    const char* Section;
    const char* Name;
    int Default;
    int Min = INT_MIN;
    int Max = INT_MAX;
};
struct TStringKey {
    const char* Section;
    const char* Name;
    const char* Default;
};

namespace OptKeys {

inline constexpr const char* kOptions = "Options";
inline constexpr const char* kDbOptions = "DbOptions";
inline constexpr int kMaxColor = 0xFFFFFF; // colours are 0x00BBGGRR

// Lesson behaviour
inline constexpr TBoolKey UseBackspace{kOptions, "UseBackspace", true};
inline constexpr TBoolKey WaitForCorrect{kOptions, "WaitForCorrect", false};
inline constexpr TIntKey ScrollStyle{kOptions, "ScrollStyle", 2, 1,
                                     3}; // 1 line, 2 page, 3 page less one line
inline constexpr TIntKey EndLineMode{kOptions, "EndLineMode", 1, 1, 3}; // 1 Enter, 2 space, 3 either
inline constexpr TIntKey Keyboard{kOptions, "Keyboard", 0, -1, INT_MAX};
inline constexpr TBoolKey KeybHints{kOptions, "KeybHints", false};

// Typing table look (colours are 0x00BBGGRR)
inline constexpr TIntKey BcgColor{kOptions, "BcgColor", 16777215, 0, kMaxColor};
inline constexpr TIntKey TmpColor{kOptions, "TmpColor", 0, 0, kMaxColor};
inline constexpr TIntKey ErrColor{kOptions, "ErrColor", 255, 0, kMaxColor};
inline constexpr TIntKey CorColor{kOptions, "CorColor", 8388608, 0, kMaxColor};
inline constexpr TStringKey LessonFont{kOptions, "LessonFont", "Courier New"};
inline constexpr TBoolKey LessonFontBold{kOptions, "LessonFontBold", false};
inline constexpr TIntKey LessonFontSize{kOptions, "LessonFontSize", 10, 8, 24};

// Sounds
inline constexpr TBoolKey SoundOn{kOptions, "SoundOn", true};
inline constexpr TBoolKey SoundKeyOn{kOptions, "SoundKeyOn", true};
inline constexpr TBoolKey SoundErrorOn{kOptions, "SoundErrorOn", true};
inline constexpr TBoolKey SoundMetronomOn{kOptions, "SoundMetronomOn", true};
inline constexpr TIntKey SoundMachineType{kOptions, "SoundMachineType",
                                          1}; // 1 old, any other value electronic

// Lesson clock and metronome
inline constexpr TIntKey Autopause{kOptions, "Autopause", 5, 1, 3600};
// The lesson window clamps the beat to 60..300 itself.
inline constexpr TIntKey MetronomSpeed{kOptions, "MetronomSpeed", 120};
inline constexpr TBoolKey Metronom{kOptions, "Metronom", false};

// Interface language: "pl" (the program's own) or "en".
inline constexpr TStringKey Language{kOptions, "Language", "pl"};

// Log-on
inline constexpr TBoolKey ShowLogonAtStartup{kOptions, "ShowLogonAtStartup", true};
inline constexpr TIntKey LastID_STUDENT{kOptions, "LastID_STUDENT", -1, -1, INT_MAX};
inline constexpr TIntKey LastID_GROUP{kOptions, "LastID_GROUP", -1, -1, INT_MAX};

// Database location
inline constexpr TBoolKey DBLocal{kDbOptions, "DBLocal", true};
inline constexpr TStringKey DBPath{kDbOptions, "DBPath", "data"};
// The database engine: "sqlite" (the folder above) or "postgresql" (a server, the keys below).
inline constexpr TStringKey DBEngine{kDbOptions, "DBEngine", "sqlite"};
// The server: host name, IP address or socket folder (empty: libpq's default), port (0: 5432 or
// the service's), database, user (empty: the account's name), and a service of pg_service.conf
// that may name all of these. No password key: libpq reads it from ~/.pgpass or PGPASSFILE.
inline constexpr TStringKey DBHost{kDbOptions, "DBHost", ""};
inline constexpr TIntKey DBPort{kDbOptions, "DBPort", 0, 0, 65535};
inline constexpr TStringKey DBName{kDbOptions, "DBName", "typoria"};
inline constexpr TStringKey DBUser{kDbOptions, "DBUser", ""};
inline constexpr TStringKey DBService{kDbOptions, "DBService", ""};

} // namespace OptKeys

// The record and the call shared by the program and the comment library (libquillet.so): the
// figures of one finished exercise go in, the comment's lines come out through the caller's list.
// Plain C++ without Qt, because the library builds from this header alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Filled by the caller, only read by the library. The layout is fixed: both sides must agree.
struct TCommBiuldRec {
    double cpm = 0;        // characters per minute
    double accuracy = 0;   // percent of right keystrokes
    double RelErr = 0;     // mean absolute speed deviation divided by cpm
    double Reserved1 = 0;  // not set by the caller
    double Reserved2 = 0;  // not set by the caller
    int32_t count = 0;     // counted keystrokes
    int32_t errors = 0;    // wrong keystrokes
    int32_t duration = 0;  // seconds
    double averr = 0;      // mean absolute speed deviation (characters per minute)
    double avidx = 0;      // mean relative speed change between neighbouring keystrokes
    const char* name = ""; // student's name, zero-terminated cp1250, owned by the caller
    const char* sex = "";  // "M" or "W", same form
};

static_assert(sizeof(double) == 8 && sizeof(int32_t) == 4, "IEEE doubles and 32-bit integers");
static_assert(offsetof(TCommBiuldRec, count) == 40 && offsetof(TCommBiuldRec, averr) == 56 &&
                  offsetof(TCommBiuldRec, name) == 72 && sizeof(TCommBiuldRec) == 88,
              "TCommBiuldRec layout is shared with libquillet.so");

// The caller's list of text lines, seen only through its two operations. The library calls Clear
// once and then Add once per line; Add must copy the text, which belongs to the library. Nothing
// the library allocates crosses to the caller and it keeps no reference to the list.
struct TCommLines {
    void* List;
    void (*Clear)(void* list);
    void (*Add)(void* list, const char* line);
};

extern "C" {
// Writes the comment on one exercise into `lines` and sets `*passed` (1, or 0 when the accuracy is
// below 98 percent on a text long enough to judge). Never throws; null arguments are ignored.
__attribute__((visibility("default"))) void Build(const TCommLines* lines, const TCommBiuldRec* record,
                                                  bool* passed);
}

// A TCommLines over a list of cp1250 lines owned by the caller.
inline TCommLines CommLinesOf(std::vector<std::string>& list) {
    return TCommLines{&list, [](void* l) { static_cast<std::vector<std::string>*>(l)->clear(); },
                      [](void* l, const char* line) {
                          static_cast<std::vector<std::string>*>(l)->emplace_back(line ? line : "");
                      }};
}

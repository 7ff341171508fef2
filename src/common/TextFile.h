// Text files as the program's cp1250 lines: exercise files, the student's own file and any other
// plain text read from disk. Reading goes through the regular-file reader (bounded, never
// blocking); the bytes are then taken as UTF-16 with a byte-order mark, as UTF-8 (a byte-order
// mark, or valid UTF-8 with multi-byte characters) or else as cp1250. Binary files are refused.
#pragma once

#include "RegularFile.h"

#include <QByteArray>
#include <QString>
#include <string>
#include <vector>

enum class TTextStatus { Ok, Missing, NotRegular, TooLarge, Unreadable, NotText };

inline constexpr qint64 kShippedTextMaxBytes = 4 * 1024 * 1024; // exercise files of the program
inline constexpr qint64 kOwnTextMaxBytes = 1024 * 1024;         // a student's own file
inline constexpr qint64 kMarkerHeadBytes = 64 * 1024;           // what the chooser reads for markers

// Turns the bytes of a text file into cp1250 text; characters cp1250 lacks become "?". `bytes` is
// released as soon as it is no longer needed, so at most one extra copy of the text exists. With
// `partial` the bytes are the head of a longer file and may end inside a character. False when
// the bytes are not text (a NUL character, or many other control characters).
bool DecodeText(QByteArray& bytes, std::string& text, bool partial = false);

// The whole text of a file (cp1250, as DecodeText makes it) when it is at most `maxBytes` long.
TTextStatus ReadTextFile(const QString& path, qint64 maxBytes, std::string& text);

// The lines of a text file (split as SplitLines does) when it is at most `maxBytes` long.
TTextStatus ReadTextLines(const QString& path, qint64 maxBytes, std::vector<std::string>& lines);

// The complete lines within the first `headBytes` of a text file.
TTextStatus ReadTextHeadLines(const QString& path, qint64 headBytes, std::vector<std::string>& lines);

// The message for a failed read of `path`, from the message table; empty for Ok.
QString TextStatusMessage(TTextStatus status, const QString& path, qint64 maxBytes = 0);

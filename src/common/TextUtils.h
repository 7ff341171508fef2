// Small text helpers every subsystem shares: fields, marker lines, line splitting, durations.
#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <string_view>
#include <vector>

// The n-th field (from 1) of `text` split at `separator`; the last field runs to the end of the
// text and a field beyond the last separator is empty (so is any n below 1).
std::string ExtractField(std::string_view text, char separator, int n);
QString ExtractField(const QString& text, QChar separator, int n);

// Marker rule: the value of the first line whose text before its first "=" equals `name`,
// ignoring letter case; the value is the rest of that line, untrimmed. Empty when no line has it.
// `found` (optional) tells a missing marker from an empty one.
std::string FindMarker(const std::vector<std::string>& lines, std::string_view name, bool* found = nullptr);
QString FindMarker(const QStringList& lines, const QString& name, bool* found = nullptr);

// Splits bytes into lines at CR LF, a lone CR and a lone LF; a NUL byte ends the text. A final
// line break does not start another line, so "a\r\n" is one line.
std::vector<std::string> SplitLines(std::string_view bytes);
// The same lines as views into `bytes`, for readers that keep only a few of them.
std::vector<std::string_view> SplitLineViews(std::string_view bytes);

// "HH:MM:SS" with at least two digits each; negative durations count as zero.
QString FormatDuration(long long seconds);

// The first `n` characters of `text`, counting a surrogate pair as the one character it is, so a
// cut never leaves half of one.
QString LeftCharacters(const QString& text, int n);
// The number of characters in `text` (a surrogate pair counts once).
int CharacterCount(const QString& text);

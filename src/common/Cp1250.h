// Code page 1250 <-> Unicode: the program keeps domain text as cp1250 bytes and converts only at
// the edges (display, key input, files in UTF-8).
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace cp1250 {

// The character of one cp1250 byte; the five bytes without a character give U+FFFD.
char16_t ToUnicode(unsigned char byte);

// The cp1250 byte of a character, or nothing when the code page has no such character.
std::optional<unsigned char> FromUnicode(char32_t ch);

// Whole texts. Decoding never fails.
QString Decode(const std::string& bytes);

// Encoding never fails and never drops a character: each character without a cp1250 form (a
// surrogate pair is one character) becomes this stand-in, so a text keeps one byte per character
// and a name is never saved empty. "?" is what files, member names and database rows already hold
// for such characters. Where a stand-in will not do (an archive member name, the build's data,
// a settings file that can switch to UTF-8) the caller looks at the report.
inline constexpr char kStandIn = '?';

struct TEncodeReport {
    qsizetype StandIns = 0;  // characters that became the stand-in
    qsizetype FirstBad = -1; // index in the text of the first of them
    bool Exact() const { return StandIns == 0; }
};

std::string Encode(QStringView text, TEncodeReport* report = nullptr);
// One character under the same policy.
char EncodeChar(char32_t ch);
// Only the characters the code page has; the others are left out (for sets of keys typed by the
// student, where a stand-in would add a key nobody asked for).
std::string EncodeKnown(QStringView text);

// True when `bytes` is valid UTF-8 holding at least one multi-byte sequence.
bool LooksLikeUtf8(std::string_view bytes);
// Length (2 to 4) of the well-formed multi-byte UTF-8 sequence starting at bytes[i], with its code
// point in `cp`; 0 when it is broken, overlong, a surrogate or past U+10FFFF. bytes[i] >= 0x80.
int Utf8SequenceAt(std::string_view bytes, size_t i, char32_t& cp);

// Letter case of one cp1250 byte (Polish and the other cp1250 letters included).
unsigned char ToLower(unsigned char byte);

} // namespace cp1250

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

// Encoding fails (returns nothing) when any character has no cp1250 form; when `badIndex` is
// given it receives the index of the first such character in `text`.
std::optional<std::string> Encode(const QString& text, qsizetype* badIndex = nullptr);

// True when `bytes` is valid UTF-8 holding at least one multi-byte sequence.
bool LooksLikeUtf8(std::string_view bytes);
// Length (2 to 4) of the well-formed multi-byte UTF-8 sequence starting at bytes[i], with its code
// point in `cp`; 0 when it is broken, overlong, a surrogate or past U+10FFFF. bytes[i] >= 0x80.
int Utf8SequenceAt(std::string_view bytes, size_t i, char32_t& cp);

// Letter case of one cp1250 byte (Polish and the other cp1250 letters included).
unsigned char ToLower(unsigned char byte);

} // namespace cp1250

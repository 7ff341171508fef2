// The bytes that stand for keys rather than letters in typed text, exercise files, letter sets,
// keyboard layouts and the per-key statistics (cp1250 codes, as the keystroke records hold them).
#pragma once

namespace keycode {

inline constexpr unsigned char kBackspace = 8;
inline constexpr unsigned char kTab = 9;
// Enter as typed; a line end of the text expects it.
inline constexpr unsigned char kEnter = 13;
inline constexpr unsigned char kBlank = 32;
// The pilcrow: offered as the next character at a line end, drawn for a wrong Enter, and mapped to
// the Enter key by the keyboard layouts.
inline constexpr unsigned char kEndOfLine = 182;

} // namespace keycode

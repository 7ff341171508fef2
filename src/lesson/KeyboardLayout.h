// A keyboard layout without a window: the readers of the two layout text files (key rectangles,
// character map), the layout's picture with its keys and characters, and the tint of a key on
// the picture's pixels. Used by the on-screen keyboard, the options preview and the heat map.
#pragma once

#include <QImage>
#include <QRect>
#include <QRgb>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

class TZLBArchive;

// A layout file that cannot be read to the end (a coordinate that is not a number).
class EKeyboardError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A rectangle in picture pixels; Right and Bottom are the last tinted column and row.
struct TKeyRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    bool operator==(const TKeyRect& o) const {
        return Left == o.Left && Top == o.Top && Right == o.Right && Bottom == o.Bottom;
    }
};

// One key of the picture: its two-character name and one or two rectangles (an L-shaped Enter).
struct TKeyDef {
    std::string KeyName;
    std::array<TKeyRect, 2> Rects{};
    int RectCount = 0; // rectangles given: 0, 1 or 2
};

// One character of the map (a cp1250 byte) and the keys that type it, as indices into the key
// list (-1: none).
struct TCharDef {
    unsigned char Char = 0;
    int Key1 = -1;
    int Key2 = -1;
};

// Key file: "name;x;y;w;h[;x;y;w;h]" per line; stops at the first line whose name is not exactly
// two characters. Throws EKeyboardError at a coordinate that is not a number; `keys` then holds
// the keys before that line. `fileName` only names the file in the message.
void ReadKeyFile(const std::vector<std::string>& lines, std::vector<TKeyDef>& keys,
                 const std::string& fileName = std::string());

// Character file: lines of exactly 4 ("c;K1") or 7 ("c;K1;K2") bytes; stops at the first line of
// another length. A key name found nowhere in `keys` (exact match, first wins) gives -1.
void ReadCharFile(const std::vector<std::string>& lines, const std::vector<TKeyDef>& keys,
                  std::vector<TCharDef>& charMap);

// Blends `color` (its alpha is the opacity) over `picture` within the rectangle, edges included,
// clipped to the picture. The rectangle is in program pixels: on a picture of device pixel ratio
// 2 each of its pixels is a block of 2 x 2. `picture` must be Format_RGB32 or Format_ARGB32.
void BlendRect(QImage& picture, const TKeyRect& rect, QRgb color);

// The pixels of a key rectangle (edges included) as a QRect; empty when it has no pixels.
QRect KeyPixels(const TKeyRect& rect);

// One layout: the picture and what its keys are. Picture, keys and characters are read from one
// archive; nothing here draws on a screen.
struct TKeyboardLayout {
    QImage Picture; // Format_RGB32 at the screen's picture ratio; null when there is none
    std::vector<TKeyDef> Keys;
    std::vector<TCharDef> CharMap;

    // Loads the picture, then reads the key file and the character file, all from `archive`. A
    // missing member leaves its part empty; a bad coordinate throws EKeyboardError with the
    // picture and the keys before it loaded and no characters.
    void Load(TZLBArchive& archive, const std::string& picture, const std::string& keyFile,
              const std::string& charFile);
    // For every character code, the index of its first map entry's first key (or -1).
    std::vector<int> FirstKeys() const;
};

// Image lists: named pictures cut into patterns of a given width and height, with an optional
// transparent colour, and their file format (the games' ".DXG" archive members).
//
// A picture may come at twice the pixels for high-density screens (device pixel ratio 2, kept in
// a member of its own, e.g. "BOMBS@2x.DXG"): its pattern sizes stay in program pixels in memory; the
// file holds pixels, so such a file's pattern sizes are twice the program's.
//
// File layout, little-endian:
//   "TYIMGLS1"                     8 bytes
//   u32 item count
//   per item: u16 name length, name (cp1250 bytes), u16 picture width, u16 picture height,
//             u16 pattern width, u16 pattern height, u8 transparent (0 or 1), u8 red, u8 green,
//             u8 blue (the transparent colour), then width * height pixels as red, green, blue,
//             rows from the top
//   u32 CRC-32 of every byte before it
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// A damaged or foreign image-list file; the message names what is wrong.
class EImageListError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An item larger than the bound of every picture (Jpeg.h), refused from its stated size.
class EImageListTooLarge : public EImageListError {
public:
    using EImageListError::EImageListError;
};

struct TPictureItem {
    std::string Name;          // cp1250 bytes
    QImage Picture;            // premultiplied ARGB, opaque; device pixel ratio 1 or 2
    int PatternWidth = 0;      // program pixels; 0: the picture's width
    int PatternHeight = 0;     // program pixels; 0: the picture's height
    bool Transparent = false;  // pixels of TransparentColor are not drawn
    QRgb TransparentColor = 0; // 0x00RRGGBB (alpha ignored)

    // Picture pixels per program pixel: 1 or 2.
    int Scale() const { return Picture.devicePixelRatio() > 1.5 ? 2 : 1; }
    // The picture's size in program pixels.
    int Width() const { return Picture.width() / Scale(); }
    int Height() const { return Picture.height() / Scale(); }
    int PatternW() const { return PatternWidth > 0 ? PatternWidth : Width(); }
    int PatternH() const { return PatternHeight > 0 ? PatternHeight : Height(); }
    // Patterns are numbered row-major over the picture (patterns per row = width div pattern width).
    int PatternCount() const;
    // In program pixels.
    QRect PatternRect(int pattern) const;
};

using TPictureItems = std::vector<std::unique_ptr<TPictureItem>>;

QByteArray WriteImageListFile(const TPictureItems& items);
// Throws EImageListError on anything that is not a whole, undamaged image list. `ratio` 2 reads a
// list written at twice the pixels: its pictures come with device pixel ratio 2, and a size that
// does not halve evenly is an error.
TPictureItems ReadImageListFile(const QByteArray& bytes, int ratio = 1);

// Windows bitmaps of the common kind (24 bits a pixel, uncompressed: every picture the program
// ships) decoded straight into a QImage, as Qt's BMP reader decodes them, without its per-pixel
// device reads.
#pragma once

#include <QImage>
#include <cstddef>

enum class TPlainBitmap {
    Other,    // not a whole 24-bit uncompressed bitmap, or something irregular: Qt's reader decodes it
    Decoded,  // `image` holds it
    TooLarge, // beyond PictureSizeAllowed (Jpeg.h): not decoded, its size in `size`
};

// Decodes `data` when it is a plain bitmap; `image` is untouched otherwise. The result equals Qt's
// reader's: Format_RGB32, its dots per metre, bottom-up or top-down rows.
TPlainBitmap DecodePlainBitmap(const unsigned char* data, size_t size, QImage& image,
                               QSize* pixels = nullptr);

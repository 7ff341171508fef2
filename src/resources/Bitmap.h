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
// reader's (Format_RGB32, its dots per metre, bottom-up or top-down rows), or with `format`
// Format_RGB888 what converting that to Format_RGB888 gives (a picture held at 3 bytes a pixel
// is made without the 4-byte one in between).
TPlainBitmap DecodePlainBitmap(const unsigned char* data, size_t size, QImage& image, QSize* pixels = nullptr,
                               QImage::Format format = QImage::Format_RGB32);

// JPEG decoding with libjpeg, for pictures held in archives.
#pragma once

#include <QImage>
#include <string>

// The largest picture decoded from an archive, checked from its header before decoding. The largest
// shipped pictures are the 2x backgrounds, 1600 x 1200 (1.9 million pixels); twice that and more is
// left to spare. An image list's items are held to the same bound.
constexpr int MaxPictureSide = 4096;
constexpr long long MaxPicturePixels = 4ll << 20;

// True when a picture of w x h fits the bound (and is not empty).
inline bool PictureSizeAllowed(long long w, long long h) {
    return w > 0 && h > 0 && w <= MaxPictureSide && h <= MaxPictureSide && w * h <= MaxPicturePixels;
}

// Decodes a whole JPEG file held in memory. On failure returns a null image and, when `error` is
// given, libjpeg's message; a picture beyond the bound is not decoded and its size (from the header)
// goes to `refused`.
QImage DecodeJpeg(const unsigned char* data, size_t size, std::string* error = nullptr,
                  QSize* refused = nullptr);

// Fuzz target: any bytes as a bitmap picture member. The plain-bitmap decoder either leaves the
// picture to Qt's reader or decodes exactly what Qt's reader makes of the same bytes, and it never
// decodes a picture beyond the size bound.
#include "resources/Bitmap.h"
#include "resources/Jpeg.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_RGB888}) {
        QImage image;
        QSize pixels;
        const TPlainBitmap kind = DecodePlainBitmap(data, size, image, &pixels, format);
        if (kind == TPlainBitmap::TooLarge) {
            if (PictureSizeAllowed(pixels.width(), pixels.height()) || !image.isNull())
                std::abort();
            continue;
        }
        if (kind != TPlainBitmap::Decoded)
            continue;
        if (image.isNull() || image.format() != format || !PictureSizeAllowed(image.width(), image.height()))
            std::abort();
        // Qt's reader is the reference for the pictures this decoder takes.
        QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer, "bmp");
        QImage reference = reader.read();
        if (reference.isNull())
            continue;
        reference = reference.convertToFormat(format);
        if (reference.size() != image.size() || reference != image)
            std::abort();
    }
    return 0;
}

// The start decodes a page background and the faces of its buttons before its first paint; Qt's
// reader spends about 30 instructions a pixel on a 24-bit bitmap (a device read per row, a pixel
// built at a time), this one a row copied through a byte shuffle.
#include "resources/Bitmap.h"

#include "resources/Jpeg.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TYPORIA_BMP_SSSE3 1
#endif

namespace {

constexpr size_t kFileHeader = 14;
constexpr uint32_t kInfoHeader = 40; // BITMAPINFOHEADER; later versions only add fields after it

uint32_t Le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t Le16(const unsigned char* p) {
    return uint16_t(p[0] | p[1] << 8);
}

// One row of blue-green-red pixels as 0xffRRGGBB.
void RowScalar(const unsigned char* src, uint32_t* dst, int from, int width) {
    for (int x = from; x < width; ++x, src += 3)
        dst[x] = 0xff000000u | uint32_t(src[2]) << 16 | uint32_t(src[1]) << 8 | src[0];
}

// One row of blue-green-red pixels as red-green-blue bytes.
void RowScalar888(const unsigned char* src, unsigned char* dst, int from, int width) {
    for (int x = from; x < width; ++x, src += 3) {
        dst[3 * x] = src[2];
        dst[3 * x + 1] = src[1];
        dst[3 * x + 2] = src[0];
    }
}

#ifdef TYPORIA_BMP_SSSE3
// Five pixels (15 bytes) at a time; it reads and writes 16, so it stops where fewer than 16 are
// left in the row.
__attribute__((target("ssse3"))) int RowSsse3To888(const unsigned char* src, unsigned char* dst, int width) {
    const __m128i swap = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
    int x = 0;
    for (; 3 * x + 16 <= 3 * width; x += 5) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 3 * x), _mm_shuffle_epi8(in, swap));
    }
    return x;
}

// Four pixels from 12 bytes at a time; it reads 16, so it stops where fewer than 16 are left in
// the row (the scalar loop finishes it).
__attribute__((target("ssse3"))) int RowSsse3(const unsigned char* src, uint32_t* dst, int width) {
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i opaque = _mm_set1_epi32(int(0xff000000u));
    int x = 0;
    for (; 3 * x + 16 <= 3 * width; x += 4) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x),
                         _mm_or_si128(_mm_shuffle_epi8(in, spread), opaque));
    }
    return x;
}

bool HasSsse3() {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif

} // namespace

TPlainBitmap DecodePlainBitmap(const unsigned char* data, size_t size, QImage& image, QSize* pixels,
                               QImage::Format format) {
    if (format != QImage::Format_RGB32 && format != QImage::Format_RGB888)
        return TPlainBitmap::Other;
    if (!data || size < kFileHeader + kInfoHeader || data[0] != 'B' || data[1] != 'M')
        return TPlainBitmap::Other;
    const unsigned char* info = data + kFileHeader;
    const uint32_t offset = Le32(data + 10);
    const uint32_t infoSize = Le32(info);
    const int32_t width = int32_t(Le32(info + 4));
    const int32_t height = int32_t(Le32(info + 8));
    const uint16_t planes = Le16(info + 12);
    const uint16_t bits = Le16(info + 14);
    const uint32_t compression = Le32(info + 16);
    const int32_t xPerMetre = int32_t(Le32(info + 24));
    const int32_t yPerMetre = int32_t(Le32(info + 28));
    const uint32_t colours = Le32(info + 32);
    // Only the plain kind; everything else, and anything odd about it, goes to Qt's reader.
    if ((infoSize != 40 && infoSize != 108 && infoSize != 124) || planes != 1 || bits != 24 ||
        compression != 0 || colours != 0 || width <= 0 || height == 0 || height == INT32_MIN ||
        width > 32767 || height > 32767 || height < -32767)
        return TPlainBitmap::Other;
    const int rows = height < 0 ? -height : height;
    // The size is known from the header: a picture beyond the bound is never decoded.
    if (!PictureSizeAllowed(width, rows)) {
        if (pixels)
            *pixels = QSize(width, rows);
        return TPlainBitmap::TooLarge;
    }
    const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    if (offset < kFileHeader + infoSize || offset > size || (size - offset) / stride < size_t(rows))
        return TPlainBitmap::Other;

    QImage out(width, rows, format);
    if (out.isNull())
        return TPlainBitmap::Other;
    const unsigned char* body = data + offset;
#ifdef TYPORIA_BMP_SSSE3
    const bool simd = HasSsse3();
#endif
    for (int y = 0; y < rows; ++y) {
        // Bottom-up unless the height is negative.
        const unsigned char* src = body + stride * size_t(height < 0 ? y : rows - 1 - y);
        int done = 0;
        if (format == QImage::Format_RGB888) {
            unsigned char* dst = out.scanLine(y);
#ifdef TYPORIA_BMP_SSSE3
            if (simd)
                done = RowSsse3To888(src, dst, width);
#endif
            RowScalar888(src + 3 * done, dst, done, width);
            continue;
        }
        auto* dst = reinterpret_cast<uint32_t*>(out.scanLine(y));
#ifdef TYPORIA_BMP_SSSE3
        if (simd)
            done = RowSsse3(src, dst, width);
#endif
        RowScalar(src + 3 * done, dst, done, width);
    }
    out.setDotsPerMeterX(xPerMetre);
    out.setDotsPerMeterY(yPerMetre);
    image = std::move(out);
    return TPlainBitmap::Decoded;
}

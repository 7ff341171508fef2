/*
 * Copies pictures onto a 32-bit image in software, either replacing pixels or adding to them. Both
 * drawing calls share one clipping loop and differ just in the operation applied per pixel. That
 * loop clips in program pixels against the source, then works in device pixels of the surface. A
 * source in another pixel format draws nothing, so pictures need to pass through SurfacePicture
 * first.
 */
#include "DrawSurface.h"

#include <algorithm>

// The ratio is clamped again for the size because Image_ is initialised before Ratio_. A zero or
// negative size gives a null image, which Blit ignores.
TDrawSurface::TDrawSurface(int width, int height, int ratio)
    : Image_(std::max(width, 0) * std::clamp(ratio, 1, 2), std::max(height, 0) * std::clamp(ratio, 1, 2),
             QImage::Format_ARGB32_Premultiplied),
      Ratio_(std::clamp(ratio, 1, 2)) {
    // Lets PictureScale recognise this image's ratio when the surface itself serves as a source.
    Image_.setDevicePixelRatio(Ratio_);
    Image_.fill(qRgb(0, 0, 0));
}

TDrawSurface::TDrawSurface(const QImage& picture)
    : Image_(SurfacePicture(picture)), Ratio_(PictureScale(picture)) {}

int PictureScale(const QImage& picture) {
    return picture.devicePixelRatio() > 1.5 ? 2 : 1;
}

QImage SurfacePicture(const QImage& picture) {
    if (picture.format() == QImage::Format_ARGB32_Premultiplied)
        return picture;
    return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void TDrawSurface::Fill(QRgb color) {
    // The value is stored as it is, so a translucent colour must already be premultiplied.
    Image_.fill(color);
}

template <class Op>
void TDrawSurface::Blit(int x, int y, const QImage& source, const QRect& rect,
                        std::optional<QRgb> transparent, const int* rowOffsets, Op op) {
    const int sr = PictureScale(source);
    const int dr = Ratio_;
    const QRect src = rect.intersected(QRect(0, 0, source.width() / sr, source.height() / sr));
    if (src.isEmpty() || Image_.isNull() || source.format() != QImage::Format_ARGB32_Premultiplied)
        return;
    // Clipping the rectangle to the source moves its visible part on the surface too.
    x += src.left() - rect.left();
    y += src.top() - rect.top();
    // Row offsets count from the top of the unclipped rectangle: with its top at -2 and a surface
    // ratio of 2, reading starts at entry 4.
    const int firstRow = (src.top() - rect.top()) * dr;
    // Alpha is forced to opaque here and in the comparisons, so the key matches by colour alone.
    const QRgb key = transparent ? (*transparent | 0xFF000000u) : 0;
    // From here on in device pixels of the surface.
    const int w = Image_.width();
    const int h = Image_.height();
    const int rows = src.height() * dr;
    const long long cols = (long long)src.width() * dr;
    const long long ox = (long long)x * dr;
    const long long oy = (long long)y * dr;
    for (int r = 0; r < rows; ++r) {
        const long long dy = oy + r;
        if (dy < 0)
            continue;
        if (dy >= h)
            break;
        const long long shift = rowOffsets ? rowOffsets[firstRow + r] : 0;
        const long long left = ox + shift;
        // Columns of the row that land on the surface.
        const long long from = std::max<long long>(0, -left);
        // On a surface 800 wide, a 10-column row at left 795 is cut to columns 0 to 5, and one at
        // left -5 starts at column 5.
        const long long to = std::min<long long>(cols, (long long)w - left);
        if (from >= to)
            continue;
        // Pointers to the first visible column: never formed outside the rows.
        const QRgb* line = reinterpret_cast<const QRgb*>(source.constScanLine(src.top() * sr + r * sr / dr)) +
                           (long long)src.left() * sr;
        QRgb* d = reinterpret_cast<QRgb*>(Image_.scanLine(int(dy))) + (left + from);
        if (sr == dr) {
            const QRgb* s = line + from;
            for (long long c = 0; c < to - from; ++c) {
                const QRgb p = s[c];
                if (transparent && (p | 0xFF000000u) == key)
                    continue;
                d[c] = op(d[c], p);
            }
        } else {
            // A picture of another ratio: each device pixel takes the source pixel under it.
            for (long long c = from; c < to; ++c) {
                // Indexed from the row's start, not the first visible column, so doubled pixels
                // stay paired when clipped. Ratio 1 onto 2 reads 0, 0, 1, 1; ratio 2 onto 1 reads
                // 0, 2, 4.
                const QRgb p = line[c * sr / dr];
                if (transparent && (p | 0xFF000000u) == key)
                    continue;
                d[c - from] = op(d[c - from], p);
            }
        }
    }
}

void TDrawSurface::Draw(int x, int y, const QImage& source, const QRect& rect,
                        std::optional<QRgb> transparent, const int* rowOffsets) {
    // The pixel is replaced together with its alpha; nothing is blended.
    Blit(x, y, source, rect, transparent, rowOffsets, [](QRgb, QRgb p) { return p; });
}

void TDrawSurface::DrawAdd(int x, int y, const QImage& source, const QRect& rect, int weight,
                           std::optional<QRgb> transparent, const int* rowOffsets) {
    const unsigned wgt = unsigned(std::clamp(weight, 0, 255));
    Blit(x, y, source, rect, transparent, rowOffsets, [wgt](QRgb d, QRgb p) {
        // With weight 128, adding 100 to 200 gives 200 + 50 = 250; adding it to 230 stops at 255.
        auto add = [wgt](unsigned dc, unsigned sc) { return std::min(255u, dc + sc * wgt / 255u); };
        const unsigned r = add(qRed(d), qRed(p)), g = add(qGreen(d), qGreen(p)), b = add(qBlue(d), qBlue(p));
        // Premultiplied: no channel may exceed alpha (the screen itself is opaque).
        const unsigned a = std::max({unsigned(qAlpha(d)), r, g, b});
        return qRgba(int(r), int(g), int(b), int(a));
    });
}

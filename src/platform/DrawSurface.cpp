#include "DrawSurface.h"

#include <algorithm>

TDrawSurface::TDrawSurface(int width, int height)
    : Image_(std::max(width, 0), std::max(height, 0), QImage::Format_ARGB32_Premultiplied) {
    Image_.fill(qRgb(0, 0, 0));
}

TDrawSurface::TDrawSurface(const QImage& picture) : Image_(SurfacePicture(picture)) {}

QImage SurfacePicture(const QImage& picture) {
    if (picture.format() == QImage::Format_ARGB32_Premultiplied)
        return picture;
    return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void TDrawSurface::Fill(QRgb color) {
    Image_.fill(color);
}

template <class Op>
void TDrawSurface::Blit(int x, int y, const QImage& source, const QRect& rect,
                        std::optional<QRgb> transparent, const int* rowOffsets, Op op) {
    const QRect src = rect.intersected(source.rect());
    if (src.isEmpty() || Image_.isNull() || source.format() != QImage::Format_ARGB32_Premultiplied)
        return;
    // Clipping the rectangle to the source moves its visible part on the surface too.
    x += src.left() - rect.left();
    y += src.top() - rect.top();
    const int firstRow = src.top() - rect.top();
    const QRgb key = transparent ? (*transparent | 0xFF000000u) : 0;
    const int w = Width();
    const int h = Height();
    for (int r = 0; r < src.height(); ++r) {
        const int dy = y + r;
        if (dy < 0)
            continue;
        if (dy >= h)
            break;
        const long long shift = rowOffsets ? rowOffsets[firstRow + r] : 0;
        const long long left = (long long)x + shift;
        // Columns of the row that land on the surface.
        const long long from = std::max<long long>(0, -left);
        const long long to = std::min<long long>(src.width(), (long long)w - left);
        if (from >= to)
            continue;
        // Pointers to the first visible column: never formed outside the rows.
        const QRgb* s =
            reinterpret_cast<const QRgb*>(source.constScanLine(src.top() + r)) + src.left() + from;
        QRgb* d = reinterpret_cast<QRgb*>(Image_.scanLine(dy)) + (left + from);
        for (long long c = 0; c < to - from; ++c) {
            const QRgb p = s[c];
            if (transparent && (p | 0xFF000000u) == key)
                continue;
            d[c] = op(d[c], p);
        }
    }
}

void TDrawSurface::Draw(int x, int y, const QImage& source, const QRect& rect,
                        std::optional<QRgb> transparent, const int* rowOffsets) {
    Blit(x, y, source, rect, transparent, rowOffsets, [](QRgb, QRgb p) { return p; });
}

void TDrawSurface::DrawAdd(int x, int y, const QImage& source, const QRect& rect, int weight,
                           std::optional<QRgb> transparent, const int* rowOffsets) {
    const unsigned wgt = unsigned(std::clamp(weight, 0, 255));
    Blit(x, y, source, rect, transparent, rowOffsets, [wgt](QRgb d, QRgb p) {
        auto add = [wgt](unsigned dc, unsigned sc) { return std::min(255u, dc + sc * wgt / 255u); };
        const unsigned r = add(qRed(d), qRed(p)), g = add(qGreen(d), qGreen(p)), b = add(qBlue(d), qBlue(p));
        // Premultiplied: no channel may exceed alpha (the screen itself is opaque).
        const unsigned a = std::max({unsigned(qAlpha(d)), r, g, b});
        return qRgba(int(r), int(g), int(b), int(a));
    });
}

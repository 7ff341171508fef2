// The games' drawing surface and off-screen surfaces: 32-bit premultiplied ARGB pixels, with
// keyed (transparent-colour) blits, row-wise horizontal offsets and saturating additive blending.
#pragma once

#include <QImage>
#include <QRect>
#include <functional>
#include <optional>

class TDrawSurface {
public:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;

    // Black, opaque.
    explicit TDrawSurface(int width = kWidth, int height = kHeight);
    // Any picture; kept as premultiplied ARGB.
    explicit TDrawSurface(const QImage& picture);

    int Width() const { return Image_.width(); }
    int Height() const { return Image_.height(); }
    QImage& Image() { return Image_; }
    const QImage& Image() const { return Image_; }

    void Fill(QRgb color);

    // Copies `rect` of `source` (premultiplied ARGB) with its top-left at (x, y), clipped to the
    // surface. Pixels whose colour equals `transparent` are skipped. With `rowOffsets`, row r of
    // the rectangle is moved right by rowOffsets[r] (the list has rect.height() entries).
    void Draw(int x, int y, const QImage& source, const QRect& rect, std::optional<QRgb> transparent = {},
              const int* rowOffsets = nullptr);
    // Like Draw, but each colour channel of the source times weight / 255 is added to the surface,
    // saturating at 255. weight 0..255.
    void DrawAdd(int x, int y, const QImage& source, const QRect& rect, int weight,
                 std::optional<QRgb> transparent = {}, const int* rowOffsets = nullptr);

    // Shows the finished frame: the presenting widget sets this.
    std::function<void()> OnFlip;
    void Flip() {
        if (OnFlip)
            OnFlip();
    }

private:
    template <class Op>
    void Blit(int x, int y, const QImage& source, const QRect& rect, std::optional<QRgb> transparent,
              const int* rowOffsets, Op op);

    QImage Image_;
};

// Converts a picture to the surfaces' pixel format (premultiplied ARGB, opaque pixels stay opaque).
QImage SurfacePicture(const QImage& picture);

// The games' drawing surface and off-screen surfaces: 32-bit premultiplied ARGB pixels, with
// keyed (transparent-colour) blits, row-wise horizontal offsets and saturating additive blending.
//
// Positions and sizes are in the program's pixels. A surface of ratio 2 (a high-density screen)
// holds twice the pixels in each direction (its image has device pixel ratio 2); pictures of
// ratio 2 are copied pixel for pixel onto it, pictures of ratio 1 are doubled, so a scene draws the
// same in either case and its sprites and backgrounds are sharp where they come at ratio 2.
#pragma once

#include <QImage>
#include <QRect>
#include <functional>
#include <optional>

class TDrawSurface {
public:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;

    // Black, opaque; width x height program pixels at `ratio` (1 or 2) device pixels each.
    explicit TDrawSurface(int width = kWidth, int height = kHeight, int ratio = 1);
    // Any picture; kept as premultiplied ARGB, with the picture's device pixel ratio.
    explicit TDrawSurface(const QImage& picture);

    // In program pixels.
    int Width() const { return Image_.width() / Ratio_; }
    int Height() const { return Image_.height() / Ratio_; }
    // Device pixels per program pixel: 1 or 2.
    int Ratio() const { return Ratio_; }
    QImage& Image() { return Image_; }
    const QImage& Image() const { return Image_; }

    void Fill(QRgb color);

    // Copies `rect` of `source` (premultiplied ARGB) with its top-left at (x, y), clipped to the
    // surface; (x, y) and `rect` are in program pixels, the source's own ratio tells how many of its
    // pixels make one. Pixels whose colour equals `transparent` are skipped. With `rowOffsets`, each
    // device row of the rectangle on the surface (rect.height() * Ratio() of them) is moved right by
    // its entry, in device pixels.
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
    int Ratio_ = 1;
};

// The ratio of a picture's pixels to program pixels: 2 for a picture of device pixel ratio 2, else 1.
int PictureScale(const QImage& picture);

// Converts a picture to the surfaces' pixel format (premultiplied ARGB, opaque pixels stay opaque);
// its device pixel ratio stays.
QImage SurfacePicture(const QImage& picture);

/*
 * Turns anti-aliased drawings into opaque pictures in which pure black means transparent, and
 * packs such pictures into an image list file. KeyOnBlack decides for each pixel whether it
 * becomes a hole, while NoPureBlack is for pictures that should have none; both move drawn black
 * to kNearBlack so that it stays visible. WriteBlackKeyedList marks black as the transparent
 * colour of each item and picks the file name by the pass, as SaveBmp does for bitmaps.
 */
#include "BomberArt.h"
#include "platform/ImageListFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace bomberart {

QColor Mix(const QColor& a, const QColor& b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return QColor(int(a.red() + (b.red() - a.red()) * t + 0.5),
                  int(a.green() + (b.green() - a.green()) * t + 0.5),
                  int(a.blue() + (b.blue() - a.blue()) * t + 0.5));
}

QColor Shade(const QColor& c, double factor) {
    // Clamping keeps a lightened channel in range: 200 * 1.5 gives 300, cut to 255.
    auto ch = [factor](int v) { return std::clamp(int(v * factor + 0.5), 0, 255); };
    return QColor(ch(c.red()), ch(c.green()), ch(c.blue()));
}

QImage KeyOnBlack(const QImage& argb, const QColor& matte, int solid) {
    // Each cell sets a threshold for pixels with an alpha below solid: at alpha 100, 3200 > (cell
    // * 2 + 1) * 255 holds for cells 0 to 5, so 6 of 16 pixels stay. Those keep their own colour,
    // without matte.
    static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    const QImage src = argb.convertToFormat(QImage::Format_ARGB32);
    QImage out(src.size(), QImage::Format_RGB32);
    out.setDevicePixelRatio(argb.devicePixelRatio());
    // The dither runs over the picture's own pixels, at either scale.
    for (int y = 0; y < src.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < src.width(); ++x) {
            const int a = qAlpha(in[x]);
            QRgb c;
            if (a >= solid) {
                auto blend = [a](int v, int m) { return (v * a + m * (255 - a) + 127) / 255; };
                c = qRgb(blend(qRed(in[x]), matte.red()), blend(qGreen(in[x]), matte.green()),
                         blend(qBlue(in[x]), matte.blue()));
            } else if (a > 8 && a * 32 > (kBayer[y & 3][x & 3] * 2 + 1) * 255) {
                c = qRgb(qRed(in[x]), qGreen(in[x]), qBlue(in[x]));
            } else {
                dst[x] = qRgb(0, 0, 0);
                continue;
            }
            dst[x] = (c & 0xFFFFFFu) == 0 ? kNearBlack : c;
        }
    }
    return out;
}

void NoPureBlack(QImage& img) {
    const qreal ratio = img.devicePixelRatio();
    img = img.convertToFormat(QImage::Format_RGB32);
    // SaveBmp compares the ratio with the scale in a 2x pass, so it must survive the conversion.
    img.setDevicePixelRatio(ratio);
    for (int y = 0; y < img.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((row[x] & 0xFFFFFFu) == 0)
                row[x] = kNearBlack;
    }
}

void WriteBlackKeyedList(const QString& root, const QString& relative, const std::vector<TListItem>& items) {
    TPictureItems list;
    for (const TListItem& i : items) {
        auto item = std::make_unique<TPictureItem>();
        item->Name = i.Name;
        item->Picture = i.Picture;
        item->PatternWidth = i.PatternWidth;
        item->PatternHeight = i.PatternHeight;
        item->Transparent = true;
        item->TransparentColor = 0;
        list.push_back(std::move(item));
    }
    // In a 2x pass the list of the same items at twice the pixels: "BOMBS.DXG" -> "BOMBS@2x.DXG".
    const QString path = root + "/" + (assets::FirstPass() ? relative : assets::HiDpiName(relative));
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    // The bytes are built before the file is opened, since opening it truncates what was there.
    const QByteArray bytes = WriteImageListFile(list);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "assetgen: cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

} // namespace bomberart

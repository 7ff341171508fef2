#include "AssetKit.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace assets {

namespace {
std::map<std::string, Drawer>& Drawers() {
    static std::map<std::string, Drawer> drawers; // sorted by name: a fixed order of work
    return drawers;
}
QStringList& Written() {
    static QStringList written;
    return written;
}
QString RootDir;
} // namespace

bool RegisterDrawer(const char* name, Drawer drawer) {
    Drawers()[name] = std::move(drawer);
    return true;
}

void RunDrawers(const QString& root) {
    RootDir = QDir(root).absolutePath();
    for (auto& [name, drawer] : Drawers()) {
        std::printf("assetgen: %s\n", name.c_str());
        drawer(RootDir);
    }
}

const QStringList& WrittenMembers() {
    return Written();
}

QColor PageColorAt(int y, int h) {
    const double t = h > 1 ? double(y) / (h - 1) : 0;
    auto mix = [t](int a, int b) { return int(a + (b - a) * t + 0.5); };
    return QColor(mix(pal::PageTop.red(), pal::PageBottom.red()),
                  mix(pal::PageTop.green(), pal::PageBottom.green()),
                  mix(pal::PageTop.blue(), pal::PageBottom.blue()));
}

QFont Sans(int pixelSize, bool bold) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

QImage Canvas(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

QImage FlattenOnKey(const QImage& argb, const QColor& matte) {
    const QImage src = argb.convertToFormat(QImage::Format_ARGB32);
    QImage out(src.size(), QImage::Format_RGB32);
    for (int y = 0; y < src.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < src.width(); ++x) {
            const int a = qAlpha(in[x]);
            if (a < 110) {
                dst[x] = KeyColor.rgb();
                continue;
            }
            auto blend = [a](int c, int m) { return (c * a + m * (255 - a) + 127) / 255; };
            dst[x] = qRgb(blend(qRed(in[x]), matte.red()), blend(qGreen(in[x]), matte.green()),
                          blend(qBlue(in[x]), matte.blue()));
            if (dst[x] == KeyColor.rgb()) // never let an opaque pixel read as transparent
                dst[x] = qRgb(254, 0, 254);
        }
    }
    return out;
}

void SaveBmp(const QImage& img, const QString& path) {
    const QString full = RootDir.isEmpty() ? path : RootDir + "/" + path;
    QDir().mkpath(QFileInfo(full).absolutePath());
    const QImage rgb = img.convertToFormat(QImage::Format_RGB888);
    if (!rgb.save(full, "BMP")) {
        std::fprintf(stderr, "assetgen: cannot write %s\n", qPrintable(full));
        std::exit(1);
    }
    Written() << path;
}

} // namespace assets

/*
 * Keeps the registry of named drawers, runs them at one or two scales and gives them the helpers
 * that create, flatten and save pictures and waves. RunDrawers sets the root folder and the pass
 * scale, which are shared file-level state without locking; Canvas, SaveBmp and WriteWav read that
 * scale, so the same drawer code gives different output in each pass. SaveBmp takes a path
 * relative to the root, while WriteWav uses its path as given. A failed write ends the program
 * with exit code 1.
 */
#include "AssetKit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QStringList>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace assets {

namespace {
struct TDrawerEntry {
    Drawer Draw;
    bool AlsoAt2x = false;
};
// Drawers register from initialisers of constants in other source files, whose order is not fixed.
// A static inside the function is built on first use, so the map exists whichever file comes
// first.
std::map<std::string, TDrawerEntry>& Drawers() {
    static std::map<std::string, TDrawerEntry> drawers; // sorted by name: a fixed order of work
    return drawers;
}
int PassScale = 1;
QStringList& Written() {
    static QStringList written;
    return written;
}
QString RootDir;
} // namespace

bool RegisterDrawer(const char* name, Drawer drawer, bool alsoAt2x) {
    // Registering a name again replaces the earlier drawer. The constant true only lets the call
    // initialise a variable.
    Drawers()[name] = TDrawerEntry{std::move(drawer), alsoAt2x};
    return true;
}

void RunDrawers(const QString& root) {
    RootDir = QDir(root).absolutePath();
    for (const int scale : {1, 2}) {
        PassScale = scale;
        for (auto& [name, entry] : Drawers()) {
            if (scale == 2 && !entry.AlsoAt2x)
                continue;
            std::printf("assetgen: %s%s\n", name.c_str(), scale == 2 ? " (2x)" : "");
            entry.Draw(RootDir);
        }
    }
    // Back to 1, so helpers called after the run work at normal scale again.
    PassScale = 1;
}

int Scale() {
    return PassScale;
}

namespace {
QString& SourceFolderName() {
    static QString folder;
    return folder;
}
} // namespace

void SetSourceFolder(const QString& folder) {
    SourceFolderName() = folder;
}

const QString& SourceFolder() {
    return SourceFolderName();
}

QString HiDpiName(const QString& path) {
    const int slash = int(path.lastIndexOf('/'));
    const int dot = int(path.lastIndexOf('.'));
    return dot > slash ? path.left(dot) + "@2x" + path.mid(dot) : path + "@2x";
}

const QStringList& WrittenMembers() {
    return Written();
}

QColor PageColorAt(int y, int h) {
    // Dividing by h - 1 puts the last row exactly on PageBottom; a height of 1 or less stays at
    // PageTop and avoids dividing by zero.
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
    QImage img(w * PassScale, h * PassScale, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(PassScale);
    img.fill(Qt::transparent);
    return img;
}

QImage OpaqueCanvas(int w, int h, QImage::Format format) {
    QImage img(w * PassScale, h * PassScale, format);
    img.setDevicePixelRatio(PassScale);
    return img;
}

QSize ProgramSize(const QImage& img) {
    return img.deviceIndependentSize().toSize();
}

QImage FlattenOnKey(const QImage& argb, const QColor& matte) {
    // Canvas pictures are premultiplied. The blend below multiplies by alpha itself, so without
    // this conversion soft edges would be darkened twice.
    const QImage src = argb.convertToFormat(QImage::Format_ARGB32);
    QImage out(src.size(), QImage::Format_RGB32);
    out.setDevicePixelRatio(argb.devicePixelRatio());
    for (int y = 0; y < src.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < src.width(); ++x) {
            const int a = qAlpha(in[x]);
            // Faint pixels become the pure key and are never mixed with it, so no magenta fringe
            // appears.
            if (a < 110) {
                dst[x] = KeyColor.rgb();
                continue;
            }
            // Adding 127 rounds the division: c 200 over m 100 at alpha 128 gives 38427 / 255 =
            // 150.
            auto blend = [a](int c, int m) { return (c * a + m * (255 - a) + 127) / 255; };
            dst[x] = qRgb(blend(qRed(in[x]), matte.red()), blend(qGreen(in[x]), matte.green()),
                          blend(qBlue(in[x]), matte.blue()));
            if (dst[x] == KeyColor.rgb()) // never let an opaque pixel read as transparent
                dst[x] = qRgb(254, 0, 254);
        }
    }
    return out;
}

void SaveBmp(const QImage& img, const QString& given) {
    // A picture made at 1x would otherwise be stored under the "@2x" name with too few pixels.
    if (PassScale != 1 && img.devicePixelRatio() != PassScale) {
        std::fprintf(stderr, "assetgen: %s was not drawn at %dx\n", qPrintable(given), PassScale);
        std::exit(1);
    }
    const QString path = PassScale == 1 ? given : HiDpiName(given);
    const QString full = RootDir.isEmpty() ? path : RootDir + "/" + path;
    QDir().mkpath(QFileInfo(full).absolutePath());
    const QImage rgb = img.convertToFormat(QImage::Format_RGB888);
    if (!rgb.save(full, "BMP")) {
        std::fprintf(stderr, "assetgen: cannot write %s\n", qPrintable(full));
        std::exit(1);
    }
    Written() << path;
}

Samples Render(double seconds, const std::function<double(double t, int i)>& f) {
    // The length is cut to whole samples: 0.35 s gives 7717. The loop calls f in rising order,
    // which noise sources that keep state between calls depend on.
    Samples s(size_t(seconds * kSampleRate));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = f(double(i) / kSampleRate, int(i));
    return s;
}

double Env(double t, double attack, double decay) {
    // The decay runs from t = 0, during the attack too, so the product peaks below 1: attack 0.02
    // and decay 0.2 give about 0.90 at t = 0.02.
    const double a = attack > 0 ? std::min(1.0, t / attack) : 1.0;
    return a * std::exp(-t / decay);
}

namespace {
void FadeOut(Samples& s, double seconds = 0.008) {
    // 0.008 s is 176 samples; a shorter wave is faded over its whole length. The very last sample
    // becomes 0.
    const size_t n = std::min(s.size(), size_t(seconds * kSampleRate));
    for (size_t k = 0; k < n; ++k)
        s[s.size() - 1 - k] *= double(k) / double(n);
}
} // namespace

void WriteWav(const QString& path, Samples s, double peak) {
    if (PassScale != 1)
        return; // sounds have no scale: written once
    FadeOut(s);
    // The tiny floor keeps a silent wave from dividing by zero.
    double m = 1e-9;
    for (double v : s)
        m = std::max(m, std::abs(v));
    QByteArray pcm;
    pcm.reserve(int(s.size() * 2));
    for (double v : s) {
        // The loudest sample lands on peak * 32767, for example 19660 at 0.6; a peak above 1 would
        // not fit 16 bits.
        const auto x = int16_t(std::lround(v / m * peak * 32767.0));
        pcm.append(char(x & 0xFF));
        pcm.append(char((x >> 8) & 0xFF));
    }
    auto le32 = [](QByteArray& b, uint32_t v) {
        for (int k = 0; k < 4; ++k)
            b.append(char((v >> (8 * k)) & 0xFF));
    };
    auto le16 = [](QByteArray& b, uint16_t v) {
        b.append(char(v & 0xFF));
        b.append(char(v >> 8));
    };
    QByteArray wav("RIFF");
    // The 36 bytes are "WAVE" (4), the whole fmt chunk (24) and the data chunk's header (8).
    le32(wav, uint32_t(36 + pcm.size()));
    wav.append("WAVEfmt ");
    le32(wav, 16);
    le16(wav, 1); // PCM
    le16(wav, 1); // mono
    le32(wav, kSampleRate);
    // Bytes per second: one channel of two-byte samples.
    le32(wav, kSampleRate * 2);
    le16(wav, 2);
    le16(wav, 16);
    wav.append("data");
    le32(wav, uint32_t(pcm.size()));
    wav.append(pcm);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(wav) != wav.size()) {
        std::fprintf(stderr, "assetgen: cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

} // namespace assets

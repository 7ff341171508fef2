/*
 * Builds the application icon from a short list of rounded rectangles and writes it in two forms.
 * IconShapes returns the list; IconImage paints it at a given pixel size and IconSvg writes it out
 * as text. DrawIcons saves the results and ends the program at the first file that cannot be
 * written.
 */
#include "IconArt.h"

#include "AssetKit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace assets {

namespace {

// The icon is drawn on a 256-unit square from rounded rectangles, each filled with one colour or
// a top-to-bottom gradient. The "T" is shapes too, so the SVG needs no font.
constexpr double kUnits = 256;

// Rect and Radius are in icon units. Equal Top and Bottom mean a plain fill; otherwise both
// outputs make a vertical gradient.
struct TShape {
    QRectF Rect;
    double Radius;
    QColor Top;
    QColor Bottom;
};

// The list is in painting order, back to front, and both outputs keep it. The cap's face lies 20
// units above its edge, so a 20 unit strip of the edge shows at the bottom.
std::vector<TShape> IconShapes() {
    const QColor capEdge(0xa8, 0x62, 0x05);
    const QColor letterShadow(0x5a, 0x33, 0x00);
    const QColor white(0xff, 0xff, 0xff);
    std::vector<TShape> shapes;
    // The cap's lower edge, then its face.
    shapes.push_back({QRectF(20, 36, 216, 200), 46, capEdge, capEdge});
    shapes.push_back({QRectF(20, 16, 216, 200), 46, pal::AccentLight, pal::Accent});
    // The "T": shadow first, then the letter.
    for (const auto& [dy, colour] : {std::pair{5.0, letterShadow}, std::pair{0.0, white}}) {
        // Crossbar and stem are both centred on x 128 and share their top. The shadow is the same
        // pair 5 units lower, so it shows only below the white.
        shapes.push_back({QRectF(68, 54 + dy, 120, 34), 7, colour, colour});
        shapes.push_back({QRectF(111, 54 + dy, 34, 130), 7, colour, colour});
    }
    return shapes;
}

// Files written before the failure stay on disk.
[[noreturn]] void Fail(const QString& path) {
    std::fprintf(stderr, "assetgen: cannot write %s\n", qPrintable(path));
    std::exit(1);
}

QImage IconImage(int size) {
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Lets the shapes keep their 256-unit coordinates at any size: at 48 pixels the factor is
    // 0.1875 and the cap's radius of 46 becomes about 8.6.
    p.scale(size / kUnits, size / kUnits);
    for (const TShape& s : IconShapes()) {
        if (s.Top == s.Bottom) {
            p.setBrush(s.Top);
        } else {
            QLinearGradient g(s.Rect.topLeft(), s.Rect.bottomLeft());
            g.setColorAt(0, s.Top);
            g.setColorAt(1, s.Bottom);
            p.setBrush(g);
        }
        p.drawRoundedRect(s.Rect, s.Radius, s.Radius);
    }
    p.end();
    // Painted premultiplied, which QPainter handles best, then converted to plain alpha for
    // saving.
    return img.convertToFormat(QImage::Format_ARGB32);
}

QByteArray IconSvg() {
    QByteArray defs;
    QByteArray body;
    int gradients = 0;
    for (const TShape& s : IconShapes()) {
        // name() gives "#rrggbb" without alpha, so a translucent colour would come out solid in
        // the SVG.
        QByteArray fill = s.Top.name().toLatin1();
        if (s.Top != s.Bottom) {
            // The counter gives each gradient its own id (g0, g1 and so on), which the shape's
            // fill refers to. Its 0 to 1 coordinates are fractions of the shape's box, matching
            // the top-to-bottom gradient in IconImage.
            const QByteArray id = "g" + QByteArray::number(gradients++);
            defs += "    <linearGradient id=\"" + id +
                    "\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">\n"
                    "      <stop offset=\"0\" stop-color=\"" +
                    s.Top.name().toLatin1() +
                    "\"/>\n"
                    "      <stop offset=\"1\" stop-color=\"" +
                    s.Bottom.name().toLatin1() +
                    "\"/>\n"
                    "    </linearGradient>\n";
            fill = "url(#" + id + ")";
        }
        // Only rx is written; SVG then uses the same value for ry, as drawRoundedRect does with
        // its two equal radii.
        body += "  <rect x=\"" + QByteArray::number(s.Rect.x()) + "\" y=\"" + QByteArray::number(s.Rect.y()) +
                "\" width=\"" + QByteArray::number(s.Rect.width()) + "\" height=\"" +
                QByteArray::number(s.Rect.height()) + "\" rx=\"" + QByteArray::number(s.Radius) +
                "\" fill=\"" + fill + "\"/>\n";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"
           "  <title>Typoria 2</title>\n"
           "  <defs>\n" +
           defs + "  </defs>\n" + body + "</svg>\n";
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // A short write counts as a failure, just like a file that cannot be opened.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        Fail(path);
}

} // namespace

void DrawIcons(const QString& folder, const QString& id) {
    for (int size : {48, 128, 256}) {
        // Both %2 marks take the size, so 48 gives "48x48".
        const QString path = QStringLiteral("%1/%2x%2/apps/%3.png").arg(folder).arg(size).arg(id);
        QDir().mkpath(QFileInfo(path).path());
        if (!IconImage(size).save(path, "PNG"))
            Fail(path);
    }
    WriteFile(QStringLiteral("%1/scalable/apps/%2.svg").arg(folder, id), IconSvg());
}

} // namespace assets

// The keyboard layouts' pictures (plain and with finger zones in colour) and their key files,
// both made from one layout description (data/keyboards/geometry.txt), so a key's rectangle in
// the key file is always the keycap drawn in the picture. The character files are data
// (data/archives/keyboards/).
#include "AssetKit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

namespace assets {
namespace {

// ---------------------------------------------------------------------------------------------
// Layout descriptions: data/keyboards/geometry.txt (its opening comment gives the format), one
// base geometry every layout shares and each layout's own lines over it.

struct LayoutSource {
    QString Id;         // member prefix
    QStringList Script; // applied over the base
};

// The file split into sections but not yet parsed: lines are kept as read, and ParseBase and
// BuildLayout split them into fields.
struct Description {
    QStringList Base;
    std::vector<LayoutSource> Layouts; // in the file's order
};

// ---------------------------------------------------------------------------------------------
// Geometry of the pictures

constexpr int PictureW = 638; // the lesson window's keyboard area
constexpr int PictureH = 210;
// Divisible by 4, so a quarter unit, the measure of key widths, is a whole 10 pixels; with another
// value the integer divisions in ParseBase could round and caps would leave the grid.
constexpr int Unit = 40; // one key width in pixels
constexpr int RowH = 38;
// Centres 15 units by 5 rows in the picture: (638 - 600) / 2 = 19 pixels at the left and (210 -
// 190) / 2 = 10 at the top.
constexpr int OriginX = (PictureW - 15 * Unit) / 2;
constexpr int OriginY = (PictureH - 5 * RowH) / 2;
// Subtracted from an edge that QRect counts as covered, so 3 leaves 2 free columns: a one-unit
// cell at 0..39 has its cap on 2..37, 36 pixels wide, and neighbouring caps stand 4 pixels apart.
constexpr int GapRight = 3; // space between keycaps (pixels of a cell not covered by its cap)
constexpr int GapLeft = 2;

struct Key {
    QString Name;
    int Quarters = 4;
    QString Finger;
    QString Base, Shifted, Label, AltGr;
    bool IsLabel = false;
    bool Bump = false;
    QRect Cap; // pixels covered, edges included (QRect's right() = last column)
};

struct Chord {
    QString Name, A, B;
};

struct Layout {
    std::vector<Key> Keys;
    std::vector<Chord> Chords;
};

[[noreturn]] void Fail(const QString& what) {
    std::fprintf(stderr, "assetgen: keyboard description: %s\n", qPrintable(what));
    std::exit(1);
}

// Never returns null: an unknown name ends the run, so callers use the pointer unchecked. It
// points into layout.Keys and holds only until a key is added, which ParseBase alone does. The
// first of two keys with the same name wins.
Key* Find(Layout& layout, const QString& name) {
    for (Key& k : layout.Keys)
        if (k.Name == name)
            return &k;
    Fail("no key " + name);
}

// Drops the first character, whatever it is, and turns underscores into spaces, which a field
// cannot hold because lines are split at them: "@Caps_Lock" gives "Caps Lock".
QString LabelText(const QString& token) {
    QString t = token.mid(1);
    t.replace('_', ' ');
    return t.trimmed();
}

// Sections in the order they come; a line starting with "#" is a comment.
const Description& ReadDescription() {
    // Read and checked once, on the first call, then kept until the program exits, so references
    // into it stay valid.
    static const Description description = [] {
        const QString path = SourceFolder() + "/keyboards/geometry.txt";
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            Fail("cannot read " + path);
        Description d;
        // Where content lines go; null until a "base" or "layout" line has come, which is how a
        // stray line at the top is caught.
        QStringList* section = nullptr;
        for (const QString& raw : QString::fromUtf8(f.readAll()).split('\n')) {
            const QStringList t = raw.split(' ', Qt::SkipEmptyParts);
            if (t.isEmpty() || raw.startsWith('#'))
                continue;
            if (t[0] == "base" && t.size() == 1 && d.Layouts.empty())
                section = &d.Base;
            else if (t[0] == "layout" && t.size() == 2) {
                // push_back may move the earlier layouts and leave a pointer to a previous Script
                // dangling, so section is set again right after it.
                d.Layouts.push_back(LayoutSource{t[1], {}});
                section = &d.Layouts.back().Script;
            } else if (section)
                section->append(raw);
            else
                Fail("a line before \"base\": " + raw);
        }
        if (d.Base.isEmpty() || d.Layouts.empty())
            Fail(path + ": no base geometry or no layout");
        return d;
    }();
    return description;
}

// Places keys from left to right by adding up their widths in x, in quarter units; a "row" line
// starts the next row. After a one-unit key x is 4, so the next cell starts at 19 + 4 * 40 / 4 =
// 59.
Layout ParseBase() {
    Layout layout;
    int row = -1, x = 0;
    for (const QString& raw : ReadDescription().Base) {
        const QStringList t = raw.split(' ', Qt::SkipEmptyParts);
        if (t.isEmpty())
            continue;
        if (t[0] == "row") {
            ++row;
            x = 0;
            continue;
        }
        // A line holds a two-character name, the width in quarters, the finger and the text, then
        // optionally the shifted legend.
        if (t.size() < 4 || t[0].size() != 2)
            Fail("bad line: " + raw);
        Key k;
        k.Name = t[0];
        k.Quarters = t[1].toInt();
        k.Finger = t[2];
        if (t[3].startsWith('@')) {
            k.IsLabel = true;
            k.Label = LabelText(t[3]);
        } else {
            k.Base = t[3];
            k.Shifted = t.size() > 4 ? t[4] : QString();
        }
        const int left = OriginX + x * Unit / 4;
        const int width = k.Quarters * Unit / 4;
        const int top = OriginY + row * RowH;
        k.Cap = QRect(QPoint(left + GapLeft, top + GapLeft),
                      QPoint(left + width - GapRight, top + RowH - GapRight));
        // Done for "--" entries too: they take up width but make no key, so the gap is neither
        // drawn as a cap nor written to the key file.
        x += k.Quarters;
        if (k.Name != "--")
            layout.Keys.push_back(k);
    }
    // 15 units of 4 quarters make 60. x restarts at each "row" line, so the value here belongs to
    // the last row.
    if (x != 60)
        Fail("the last row is not 15 units wide");
    return layout;
}

// Starts from a freshly parsed base, so one layout's changes do not reach the next. Lines apply in
// order, so a later line for the same key and field wins; an unknown word or a wrong number of
// fields ends the run.
Layout BuildLayout(const LayoutSource& src) {
    Layout layout = ParseBase();
    for (const QString& raw : src.Script) {
        const QStringList t = raw.split(' ', Qt::SkipEmptyParts);
        if (t.isEmpty())
            continue;
        if (t[0] == "label" && t.size() == 3)
            Find(layout, t[1])->Label = LabelText(t[2]);
        else if (t[0] == "altgr" && t.size() == 3)
            Find(layout, t[1])->AltGr = t[2];
        else if (t[0] == "legend" && t.size() == 4) {
            Key* k = Find(layout, t[1]);
            k->Base = t[2];
            k->Shifted = t[3];
        } else if (t[0] == "bump" && t.size() == 2)
            Find(layout, t[1])->Bump = true;
        else if (t[0] == "chord" && t.size() == 4 && t[1].size() == 2) {
            // The results are not used: the calls make a chord with an unknown key stop here,
            // before this layout's pictures are drawn, instead of later in KeyFile.
            Find(layout, t[2]);
            Find(layout, t[3]);
            layout.Chords.push_back(Chord{t[1], t[2], t[3]});
        } else
            Fail(src.Id + ": bad line: " + raw);
    }
    return layout;
}

// ---------------------------------------------------------------------------------------------
// Drawing

const QColor CaseTop(0x22, 0x4a, 0x7a);
const QColor CaseBottom(0x14, 0x2f, 0x52);
const QColor CapTop(0xff, 0xff, 0xff);
const QColor CapBottom(0xea, 0xf1, 0xf9);
const QColor ModTop(0xe4, 0xec, 0xf5);
const QColor ModBottom(0xcc, 0xd9, 0xe8);
const QColor Lip(0x9d, 0xb3, 0xcc);

// Finger zones: one pastel per finger, the index fingers of the two hands apart so the zones
// meeting between G and H stay visible.
QColor FingerColour(const QString& finger) {
    static const std::map<QString, QColor> colours = {
        {"L5", QColor(0xdc, 0xcd, 0xf5)}, {"R5", QColor(0xdc, 0xcd, 0xf5)}, {"L4", QColor(0xc6, 0xec, 0xd3)},
        {"R4", QColor(0xc6, 0xec, 0xd3)}, {"L3", QColor(0xff, 0xe5, 0xa6)}, {"R3", QColor(0xff, 0xe5, 0xa6)},
        {"L2", QColor(0xbc, 0xdd, 0xfb)}, {"R2", QColor(0xfb, 0xcf, 0xd6)}, {"T", QColor(0xe3, 0xe8, 0xee)},
    };
    // An invalid colour means no zone; DrawCap tests for it and keeps the plain shades.
    const auto it = colours.find(finger);
    return it == colours.end() ? QColor() : it->second;
}

void DrawCase(QPainter& p) {
    p.fillRect(QRect(0, 0, PictureW, PictureH), Qt::white);
    // The half-pixel edges put the one-pixel outline on whole pixels: unscaled, its left side is
    // centred on 19 - 9.5 = 9.5 and fills column 9 exactly.
    const QRectF body(OriginX - 9.5, 1.5, 15 * Unit + 18, PictureH - 3);
    QLinearGradient g(body.topLeft(), body.bottomLeft());
    g.setColorAt(0, CaseTop);
    g.setColorAt(1, CaseBottom);
    QPainterPath path;
    path.addRoundedRect(body, 11, 11);
    p.setPen(QPen(QColor(0x0e, 0x22, 0x3d), 1));
    p.setBrush(g);
    p.drawPath(path);
}

void DrawCap(QPainter& p, const Key& k, bool coloured) {
    const QRectF r(k.Cap.left(), k.Cap.top(), k.Cap.width(), k.Cap.height());
    const bool modifier = k.IsLabel;
    QColor top = modifier ? ModTop : CapTop;
    QColor bottom = modifier ? ModBottom : CapBottom;
    if (coloured && FingerColour(k.Finger).isValid()) {
        bottom = FingerColour(k.Finger);
        top = bottom.lighter(112);
    }
    // the lip: the whole cap in a darker tone, the face inset above it
    QPainterPath lip;
    lip.addRoundedRect(r, 5, 5);
    p.setPen(Qt::NoPen);
    p.setBrush(coloured && FingerColour(k.Finger).isValid() ? bottom.darker(125) : Lip);
    p.drawPath(lip);
    // Leaves one pixel of lip at the top and sides and four below, which makes the cap look
    // raised; a 36 by 34 cap gets a face of 34 by 29.
    const QRectF face = r.adjusted(1, 1, -1, -4);
    QLinearGradient g(face.topLeft(), face.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    QPainterPath facePath;
    facePath.addRoundedRect(face, 4, 4);
    p.setBrush(g);
    p.drawPath(facePath);

    p.setPen(pal::Ink);
    if (k.IsLabel) {
        QFont f = Sans(11, true);
        // Shrinks the font until the label leaves 6 pixels of the face's width free, but stops at
        // 8 pixels even if the label is still wider.
        while (f.pixelSize() > 8 && QFontMetrics(f).horizontalAdvance(k.Label) > face.width() - 6)
            f.setPixelSize(f.pixelSize() - 1);
        p.setFont(f);
        p.setPen(pal::InkSoft);
        p.drawText(face, Qt::AlignCenter, k.Label);
        return;
    }
    // One capital stands for both legends when Shifted is just the upper case of Base: "a" with
    // "A" draws a single "A", while "1" with "!" draws both, the shifted one above.
    const bool letter = k.Base.size() == 1 && k.Base[0].isLetter() && k.Shifted == k.Base.toUpper();
    if (letter) {
        // a letter with an AltGr letter stands a little to the left to leave that one room
        const double shift = k.AltGr.isEmpty() ? 0 : 7;
        p.setFont(Sans(16, true));
        p.drawText(face.adjusted(0, 0, -shift, -2), Qt::AlignCenter, k.Shifted);
    } else {
        p.setFont(Sans(12, true));
        p.drawText(QRectF(face.left() + 4, face.top() + 1, face.width() / 2, face.height() / 2),
                   Qt::AlignLeft | Qt::AlignVCenter, k.Shifted);
        p.drawText(QRectF(face.left() + 4, face.center().y() - 2, face.width() / 2, face.height() / 2),
                   Qt::AlignLeft | Qt::AlignVCenter, k.Base);
    }
    if (!k.AltGr.isEmpty()) {
        p.setFont(Sans(11, true));
        p.setPen(QColor(0xd9, 0x7f, 0x06));
        p.drawText(face.adjusted(0, 0, -4, -1), Qt::AlignRight | Qt::AlignBottom, k.AltGr);
    }
    if (k.Bump) {
        p.setPen(QPen(pal::Accent, 2, Qt::SolidLine, Qt::RoundCap));
        const double cx = face.center().x();
        p.drawLine(QPointF(cx - 5, face.bottom() - 3), QPointF(cx + 5, face.bottom() - 3));
    }
}

QImage DrawPicture(const Layout& layout, bool coloured) {
    QImage img = OpaqueCanvas(PictureW, PictureH);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    DrawCase(p);
    for (const Key& k : layout.Keys)
        DrawCap(p, k, coloured);
    p.end();
    return img;
}

// ---------------------------------------------------------------------------------------------
// Key file: "name;x;y;w;h[;x;y;w;h]", the rectangle covering x..x+w and y..y+h.

QString RectFields(const QRect& r) {
    // QRect counts both edge columns, so its width is one more than right minus left. A one-unit
    // cap in the top left corner covers 21..56 by 12..45 and gives "21;12;35;33"; 21 + 35 = 56 is
    // its last column.
    return QStringLiteral("%1;%2;%3;%4").arg(r.left()).arg(r.top()).arg(r.width() - 1).arg(r.height() - 1);
}

QByteArray KeyFile(Layout& layout) {
    QString out;
    for (const Key& k : layout.Keys)
        out += k.Name + ';' + RectFields(k.Cap) + "\r\n";
    for (const Chord& c : layout.Chords)
        out += c.Name + ';' + RectFields(Find(layout, c.A)->Cap) + ';' + RectFields(Find(layout, c.B)->Cap) +
               "\r\n";
    return out.toLatin1();
}

void WriteText(const QString& root, const QString& path, const QByteArray& bytes) {
    const QString full = root + "/" + path;
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile f(full);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "assetgen: cannot write %s\n", qPrintable(full));
        std::exit(1);
    }
}

void DrawKeyboards(const QString& root) {
    for (const LayoutSource& src : ReadDescription().Layouts) {
        Layout layout = BuildLayout(src);
        const QString base = QStringLiteral("keyboards/") + src.Id;
        SaveBmp(DrawPicture(layout, false), base + "_plain.bmp");
        SaveBmp(DrawPicture(layout, true), base + "_colour.bmp");
        if (FirstPass()) // the key rectangles are program pixels, the same at every scale
            WriteText(root, base + "_keys.txt", KeyFile(layout));
    }
}

// Wanted for its initialiser, which hands DrawKeyboards to RegisterDrawer during static
// initialisation; nothing here reads the value.
const bool Registered = RegisterDrawer("keyboards", &DrawKeyboards, /*alsoAt2x=*/true);

} // namespace
} // namespace assets

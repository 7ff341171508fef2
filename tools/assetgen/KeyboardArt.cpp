// The keyboard layouts' pictures (plain and with finger zones in colour) and their key files,
// both made from one layout description below, so a key's rectangle in the key file is always
// the keycap drawn in the picture. The character files are data (data/archives/keyboards/).
#include "AssetKit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

namespace assets {
namespace {

// ---------------------------------------------------------------------------------------------
// Layout descriptions
//
// Base geometry (a 104-key main block, 15 units wide): "row" starts a row; a key line is
//   <name> <width in quarter units> <finger> <legends>
// name: the two-character key name of the key and character files; finger: L5..L2 / R2..R5
// (little to index finger of the left / right hand), T (thumbs) or - (no finger zone); legends:
// "<base> <shifted>" for a character key (a letter shows only its capital), or "@Label" for a
// named key ("_" stands for a space). A name of "--" is an empty gap of that width.
//
// A layout starts from the base and applies its own lines:
//   label <key> @Label        another caption for a named key
//   altgr <key> <char>        the character AltGr adds to a key (drawn in orange)
//   chord <name> <key> <key>  a key-file entry covering two keys at once (AltGr + Shift for the
//                             capital AltGr letters; the character map has only two keys a line)
//   legend <key> <base> <sh>  other characters on a character key
//   bump <key>                the home-row mark
const char* const BaseGeometry = R"(
row
E0 4 L5 ` ~
E1 4 L5 1 !
E2 4 L4 2 @
E3 4 L3 3 #
E4 4 L2 4 $
E5 4 L2 5 %
E6 4 L2 6 ^
E7 4 R2 7 &
E8 4 R3 8 *
E9 4 R4 9 (
EA 4 R5 0 )
EB 4 R5 - _
EC 4 R5 = +
Bs 8 R5 @Backspace
row
Tb 6 L5 @⇥_Tab
D1 4 L5 q Q
D2 4 L4 w W
D3 4 L3 e E
D4 4 L2 r R
D5 4 L2 t T
D6 4 R2 y Y
D7 4 R2 u U
D8 4 R3 i I
D9 4 R4 o O
DA 4 R5 p P
DB 4 R5 [ {
DC 4 R5 ] }
DD 6 R5 \ |
row
Cl 7 L5 @Caps_Lock
C1 4 L5 a A
C2 4 L4 s S
C3 4 L3 d D
C4 4 L2 f F
C5 4 L2 g G
C6 4 R2 h H
C7 4 R2 j J
C8 4 R3 k K
C9 4 R4 l L
CA 4 R5 ; :
CB 4 R5 ' "
En 9 R5 @Enter_↵
row
LS 9 L5 @⇧_Shift
B1 4 L5 z Z
B2 4 L4 x X
B3 4 L3 c C
B4 4 L2 v V
B5 4 L2 b B
B6 4 R2 n N
B7 4 R2 m M
B8 4 R3 , <
B9 4 R4 . >
BA 4 R5 / ?
RS 11 R5 @Shift_⇧
row
LC 5 - @Ctrl
LW 5 - @❖
LA 5 T @Alt
Sp 25 T @
RA 5 T @Alt
RW 5 - @❖
Mn 5 - @☰
RC 5 - @Ctrl
)";

const char* const UsLayout = R"(
bump C4
bump C7
)";

// The Polish programmer's layout: the US keys with the Polish letters on AltGr (right Alt).
const char* const PolishProgrammerLayout = R"(
bump C4
bump C7
label RA @AltGr
altgr C1 ą
altgr D3 ę
altgr B3 ć
altgr C9 ł
altgr B6 ń
altgr D9 ó
altgr C2 ś
altgr B2 ź
altgr B1 ż
altgr D7 €
chord GL RA LS
chord GR RA RS
)";

// The Polish typist's layout (QWERTZ): every Polish letter on a key of its own, the second one
// on the Shift level (ż/ń, ś/ć, ą/ę, ó/ź), the capitals of those with Caps Lock; the symbols of
// the number row and the punctuation keys moved as on the typewriter, the rest on AltGr.
const char* const PolishTypistLayout = R"(
bump C4
bump C7
label RA @AltGr
legend E0 ˛ ·
legend E2 2 "
legend E6 6 &
legend E7 7 /
legend E8 8 (
legend E9 9 )
legend EA 0 =
legend EB + ?
legend EC ' *
legend D6 z Z
legend DB ż ń
legend DC ś ć
legend DD ó ź
legend CA ł Ł
legend CB ą ę
legend B1 y Y
legend B8 , ;
legend B9 . :
legend BA - _
altgr D1 \
altgr D2 |
altgr D3 €
altgr C4 [
altgr C5 ]
altgr B4 @
altgr B5 {
altgr B6 }
altgr B7 §
altgr B8 <
altgr B9 >
altgr E1 ~
altgr E3 ^
altgr E7 `
chord KL Cl LS
)";

struct LayoutSource {
    const char* Id;     // member prefix
    const char* Script; // applied over BaseGeometry
};
const LayoutSource Layouts[] = {
    {"pl_prog", PolishProgrammerLayout},
    {"us", UsLayout},
    {"pl_typist", PolishTypistLayout},
};

// ---------------------------------------------------------------------------------------------
// Geometry of the pictures

constexpr int PictureW = 638; // the lesson window's keyboard area
constexpr int PictureH = 210;
constexpr int Unit = 40; // one key width in pixels
constexpr int RowH = 38;
constexpr int OriginX = (PictureW - 15 * Unit) / 2;
constexpr int OriginY = (PictureH - 5 * RowH) / 2;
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

Key* Find(Layout& layout, const QString& name) {
    for (Key& k : layout.Keys)
        if (k.Name == name)
            return &k;
    Fail("no key " + name);
}

QString LabelText(const QString& token) {
    QString t = token.mid(1);
    t.replace('_', ' ');
    return t.trimmed();
}

Layout ParseBase() {
    Layout layout;
    int row = -1, x = 0;
    const QStringList lines = QString::fromUtf8(BaseGeometry).split('\n');
    for (const QString& raw : lines) {
        const QStringList t = raw.split(' ', Qt::SkipEmptyParts);
        if (t.isEmpty())
            continue;
        if (t[0] == "row") {
            ++row;
            x = 0;
            continue;
        }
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
        x += k.Quarters;
        if (k.Name != "--")
            layout.Keys.push_back(k);
    }
    if (x != 60)
        Fail("the last row is not 15 units wide");
    return layout;
}

Layout BuildLayout(const LayoutSource& src) {
    Layout layout = ParseBase();
    for (const QString& raw : QString::fromUtf8(src.Script).split('\n')) {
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
            Find(layout, t[2]);
            Find(layout, t[3]);
            layout.Chords.push_back(Chord{t[1], t[2], t[3]});
        } else
            Fail(QString::fromLatin1(src.Id) + ": bad line: " + raw);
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
    const auto it = colours.find(finger);
    return it == colours.end() ? QColor() : it->second;
}

void DrawCase(QPainter& p) {
    p.fillRect(QRect(0, 0, PictureW, PictureH), Qt::white);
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
        while (f.pixelSize() > 8 && QFontMetrics(f).horizontalAdvance(k.Label) > face.width() - 6)
            f.setPixelSize(f.pixelSize() - 1);
        p.setFont(f);
        p.setPen(pal::InkSoft);
        p.drawText(face, Qt::AlignCenter, k.Label);
        return;
    }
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
    for (const LayoutSource& src : Layouts) {
        Layout layout = BuildLayout(src);
        const QString base = QStringLiteral("keyboards/") + QString::fromLatin1(src.Id);
        SaveBmp(DrawPicture(layout, false), base + "_plain.bmp");
        SaveBmp(DrawPicture(layout, true), base + "_colour.bmp");
        if (FirstPass()) // the key rectangles are program pixels, the same at every scale
            WriteText(root, base + "_keys.txt", KeyFile(layout));
    }
}

const bool Registered = RegisterDrawer("keyboards", &DrawKeyboards, /*alsoAt2x=*/true);

} // namespace
} // namespace assets

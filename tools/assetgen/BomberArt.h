// Shared pieces of the bomber's pictures: everything of the game is drawn on pure black, its
// transparent colour, so these helpers turn anti-aliased drawings into black-keyed pictures and
// write image lists into the member tree of "bomber\bomber.zlb".
#pragma once

#include "AssetKit.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

namespace bomberart {

// The folder of "bomber\bomber.zlb"'s generated members below assetgen's root.
inline const QString kBomberFolder = QStringLiteral("bomber/bomber/");

// The visible stand-in for black inside a picture: pure black would be a hole.
inline constexpr QRgb kNearBlack = 0xFF060606u;

// A small fixed-seed generator: the pictures are the same on every build.
class TLcg {
public:
    explicit TLcg(uint32_t seed) : State_(seed * 2654435761u + 12345u) {}
    double Next() { // 0 .. 1
        State_ = State_ * 1664525u + 1013904223u;
        return double(State_ >> 8) / double(1u << 24);
    }
    double Range(double a, double b) { return a + (b - a) * Next(); }
    int Int(int a, int b) { return a + int(Next() * (b - a + 1)) % (b - a + 1); } // a .. b

private:
    uint32_t State_;
};

QColor Mix(const QColor& a, const QColor& b, double t);
QColor Shade(const QColor& c, double factor); // factor < 1 darkens, > 1 lightens

// An anti-aliased ARGB drawing -> an opaque picture on the black key. Pixels at least `solid`
// opaque keep their colour blended over `matte` (the edge tone); fainter ones are kept or dropped
// by an ordered 4 x 4 dither, so fading smoke thins out instead of ending in a dark fringe.
QImage KeyOnBlack(const QImage& argb, const QColor& matte, int solid = 200);

// Replaces pure black pixels of an opaque picture by kNearBlack (they would read as holes).
void NoPureBlack(QImage& img);

struct TListItem {
    std::string Name;     // cp1250 bytes
    QImage Picture;       // black-keyed, opaque, at the pass's scale
    int PatternWidth = 0; // program pixels
    int PatternHeight = 0;
};

// Writes an image list (transparent colour black) to root + "/" + relative path; in a 2x pass to
// its HiDpiName, the pictures at twice the pixels and the same patterns.
void WriteBlackKeyedList(const QString& root, const QString& relative, const std::vector<TListItem>& items);

} // namespace bomberart

// Shared drawing kit of assetgen: the palette, fonts, flattening of anti-aliased shapes onto a
// transparent key colour, and writing BMP members. Every drawer registers itself here.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace assets {

// A drawer writes its members below `root` (e.g. root + "/interface/main_bcg.bmp").
using Drawer = std::function<void(const QString& root)>;
// A drawer registered `alsoAt2x` runs a second time at Scale() 2, after every drawer's first pass:
// its Canvas() pictures then have twice the pixels (device pixel ratio 2, so the same painter
// code draws the same picture sharper) and SaveBmp() writes them as "<name>@2x.bmp" beside the
// 1x members. Files other than pictures are written in the first pass only (FirstPass()).
bool RegisterDrawer(const char* name, Drawer drawer, bool alsoAt2x = false);
void RunDrawers(const QString& root);
// The sources' data folder (data/), for drawers that draw from a description there.
void SetSourceFolder(const QString& folder);
const QString& SourceFolder();

// The scale of the pass under way: 1, or 2 in the second pass of a drawer registered alsoAt2x.
int Scale();
inline bool FirstPass() {
    return Scale() == 1;
}
// "a/b.bmp" -> "a/b@2x.bmp": the member name of a picture's 2x version (the same rule as the
// program's RatioMember).
QString HiDpiName(const QString& path);

// The transparent key of every shaped face: skinned controls take it from the bottom-left pixel.
inline const QColor KeyColor(255, 0, 255);

namespace pal {
inline const QColor Navy(0x17, 0x37, 0x5e);
inline const QColor NavyLight(0x24, 0x5b, 0x93);
inline const QColor Blue(0x2f, 0x6f, 0xc4);
inline const QColor BlueLight(0x5d, 0xa2, 0xee);
inline const QColor BlueDark(0x1d, 0x4a, 0x8a);
inline const QColor Accent(0xf5, 0xa6, 0x23);
inline const QColor AccentLight(0xff, 0xc8, 0x5c);
inline const QColor PageTop(0xf0, 0xf5, 0xfa);
inline const QColor PageBottom(0xd3, 0xdf, 0xed);
inline const QColor Panel(0xff, 0xff, 0xff);
inline const QColor PanelBorder(0xb4, 0xc7, 0xdd);
inline const QColor Ink(0x1b, 0x2f, 0x4a);
inline const QColor InkSoft(0x4a, 0x62, 0x80);
inline const QColor Gray(0xb9, 0xc2, 0xcc);
inline const QColor GrayDark(0x93, 0x9e, 0xaa);
} // namespace pal

// The colour of the page gradient at height y of a page `h` high (what shaped faces sit on).
QColor PageColorAt(int y, int h = 600);

// A sans-serif font at a pixel size, hinting off so the output does not depend on the screen.
QFont Sans(int pixelSize, bool bold = false);

// A transparent ARGB canvas of w x h of the program's pixels: w*Scale() x h*Scale() pixels with
// that device pixel ratio, so painting in program pixels fills it at either scale.
QImage Canvas(int w, int h);
// An opaque picture of w x h program pixels (its pixels not yet set), scaled as Canvas().
QImage OpaqueCanvas(int w, int h, QImage::Format format = QImage::Format_RGB32);
// The size of a picture in program pixels, whatever the pass.
QSize ProgramSize(const QImage& img);

// Turns an anti-aliased ARGB drawing into an opaque face: pixels mostly transparent become the
// key colour, the rest are blended over `matte` (the colour the face will stand on).
QImage FlattenOnKey(const QImage& argb, const QColor& matte);

// Writes a 24-bit Windows bitmap; exits the program with a message on failure. In a 2x pass the
// file is HiDpiName(path), and the picture must have come from a Canvas of that pass (its ratio 2).
void SaveBmp(const QImage& img, const QString& path);

// ---- sound synthesis (short 16-bit mono PCM waves) ----

inline constexpr int kSampleRate = 22050;

// A tiny deterministic noise source (LCG), so runs never differ. Next() is in -1 .. 1.
class TNoise {
public:
    explicit TNoise(uint32_t seed) : State_(seed) {}
    double Next() {
        State_ = State_ * 1664525u + 1013904223u;
        return (double((State_ >> 8) & 0xFFFF) / 32767.5) - 1.0;
    }

private:
    uint32_t State_;
};

using Samples = std::vector<double>;

// `seconds` of samples of f(time in seconds, sample index).
Samples Render(double seconds, const std::function<double(double t, int i)>& f);
// Attack ramp to 1 over `attack` seconds, then exponential decay with time constant `decay`.
double Env(double t, double attack, double decay);
// Writes a wave normalised to `peak` (0..1) of full scale, its last milliseconds faded out so it
// never ends in a click of its own; exits the program with a message on failure. Nothing in a 2x pass.
void WriteWav(const QString& path, Samples s, double peak);

// Every member written so far (relative to the root), for the summary and the checks.
const QStringList& WrittenMembers();

} // namespace assets

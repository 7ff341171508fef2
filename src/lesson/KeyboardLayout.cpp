// The keyboard layout model: the key and character file readers and the layout loaded from its
// archive.
#include "lesson/KeyboardLayout.h"

#include "common/TextUtils.h"
#include "resources/ArchiveLoaders.h"
#include "resources/ZLIBArchive.h"

#include <QIODevice>
#include <algorithm>
#include <charconv>
#include <limits>

namespace {

// The result is a view into the caller's text, so it is valid only as long as that text lives.
std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

int32_t Coordinate(const std::string& field, const std::string& fileName, size_t lineIndex) {
    const std::string_view text = Trimmed(field);
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole trimmed field must be one number: "12px" stops early, an empty field has no
    // digits, and a value outside int32 sets ec. from_chars also refuses a leading "+".
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        std::string where = fileName.empty() ? std::string() : fileName + ", ";
        // lineIndex counts from 0, the message from 1.
        throw EKeyboardError(where + "line " + std::to_string(lineIndex + 1) + ": '" + field +
                             "' is not a valid integer value");
    }
    return value;
}

// x + w computed without overflow; a rectangle past the int32 range is clipped anyway.
int32_t Far(int32_t origin, int32_t extent) {
    const int64_t sum = int64_t(origin) + extent;
    return int32_t(
        std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

TKeyRect RectAt(const std::string& line, int firstField, const std::string& fileName, size_t lineIndex) {
    const int32_t x = Coordinate(ExtractField(line, ';', firstField), fileName, lineIndex);
    const int32_t y = Coordinate(ExtractField(line, ';', firstField + 1), fileName, lineIndex);
    const int32_t w = Coordinate(ExtractField(line, ';', firstField + 2), fileName, lineIndex);
    const int32_t h = Coordinate(ExtractField(line, ';', firstField + 3), fileName, lineIndex);
    // Width and height are added without subtracting 1, and the edges are inclusive: "10;20;30;40"
    // gives Right 40 and Bottom 60, which covers 31 columns and 41 rows.
    return TKeyRect{x, y, Far(x, w), Far(y, h)};
}

// Linear search with an exact comparison; of two keys with the same name the earlier one is found.
int FindKey(const std::vector<TKeyDef>& keys, std::string_view name) {
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i].KeyName == name)
            return int(i);
    return -1;
}

std::vector<std::string> MemberLines(TZLBArchive& archive, const std::string& member) {
    std::vector<std::string> lines;
    LoadFromArchive(
        member, archive,
        [&lines](QIODevice& in) {
            const QByteArray bytes = in.readAll();
            lines = SplitLines(std::string_view(bytes.constData(), size_t(bytes.size())));
        },
        zlb::MaxTextBytes);
    return lines;
}

} // namespace

void ReadKeyFile(const std::vector<std::string>& lines, std::vector<TKeyDef>& keys,
                 const std::string& fileName) {
    keys.clear();
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        TKeyDef key;
        key.KeyName = ExtractField(line, ';', 1);
        if (key.KeyName.size() != 2)
            break;
        // A key without coordinates is kept with RectCount 0, so characters can still refer to it.
        // Once the first coordinate is given the other three are required, since an empty one
        // makes RectAt throw. Fields 6 to 9 follow the same rule for the second rectangle.
        if (!ExtractField(line, ';', 2).empty()) {
            key.Rects[0] = RectAt(line, 2, fileName, i);
            key.RectCount = 1;
            if (!ExtractField(line, ';', 6).empty()) {
                key.Rects[1] = RectAt(line, 6, fileName, i);
                key.RectCount = 2;
            }
        }
        // Added only after both rectangles are read, so a throw never leaves a half-read key in
        // the list.
        keys.push_back(std::move(key));
    }
}

void ReadCharFile(const std::vector<std::string>& lines, const std::vector<TKeyDef>& keys,
                  std::vector<TCharDef>& charMap) {
    charMap.clear();
    for (const std::string& line : lines) {
        // The fields are taken by byte position, not by splitting, so ";" can itself be the mapped
        // character: ";;K1" maps ";" to key "K1".
        if (line.size() != 4 && line.size() != 7)
            break;
        TCharDef def;
        // The cast keeps bytes above 127 positive; FirstKeys uses this value as an index.
        def.Char = static_cast<unsigned char>(line[0]);
        // Indices refer to the key list passed in, so the key file has to be read first and the
        // list must not be reordered afterwards.
        def.Key1 = FindKey(keys, std::string_view(line).substr(2, 2));
        if (line.size() == 7)
            def.Key2 = FindKey(keys, std::string_view(line).substr(5, 2));
        charMap.push_back(def);
    }
}

void BlendRect(QImage& picture, const TKeyRect& rect, QRgb color) {
    if (picture.isNull())
        return;
    // Program pixels to the picture's own: a picture for a high-density screen has `scale`
    // pixels for each.
    const int64_t scale = picture.devicePixelRatio() > 1.0 ? 2 : 1;
    const int64_t left = std::max<int64_t>(int64_t(rect.Left) * scale, 0);
    const int64_t top = std::max<int64_t>(int64_t(rect.Top) * scale, 0);
    // The inclusive edge is scaled by taking the start of the next program pixel and stepping back
    // one. At scale 2, Left 10 and Right 12 become 20 and 25: six columns for three program
    // pixels.
    const int64_t right = std::min<int64_t>((int64_t(rect.Right) + 1) * scale - 1, picture.width() - 1);
    const int64_t bottom = std::min<int64_t>((int64_t(rect.Bottom) + 1) * scale - 1, picture.height() - 1);
    const int a = qAlpha(color);
    const int r = qRed(color), g = qGreen(color), b = qBlue(color);
    // Weighted mean of the two colours; the 127 rounds to the nearest value. With a = 128, over
    // 128 and under 255 give 48896 / 255 = 191. An alpha of 255 gives the new colour exactly, 0
    // keeps the old one.
    auto mix = [a](int over, int under) { return (over * a + under * (255 - a) + 127) / 255; };
    // A rectangle wholly outside the picture has its clipped end before its start, so the loops do
    // not run.
    for (int64_t y = top; y <= bottom; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(picture.scanLine(int(y)));
        for (int64_t x = left; x <= right; ++x) {
            const QRgb p = row[x];
            // The picture's own alpha is kept; only the colour channels are mixed.
            row[x] = qRgba(mix(r, qRed(p)), mix(g, qGreen(p)), mix(b, qBlue(p)), qAlpha(p));
        }
    }
}

QRect KeyPixels(const TKeyRect& rect) {
    // int64 so that a rectangle near the int32 limits cannot overflow; such a rectangle lies off
    // any picture and is clipped away by the caller.
    const int64_t left = std::clamp<int64_t>(rect.Left, -1, std::numeric_limits<int>::max() / 2);
    const int64_t top = std::clamp<int64_t>(rect.Top, -1, std::numeric_limits<int>::max() / 2);
    const int64_t right = std::clamp<int64_t>(rect.Right, -2, std::numeric_limits<int>::max() / 2);
    const int64_t bottom = std::clamp<int64_t>(rect.Bottom, -2, std::numeric_limits<int>::max() / 2);
    if (right < left || bottom < top)
        return {};
    return QRect(QPoint(int(left), int(top)), QPoint(int(right), int(bottom)));
}

void TKeyboardLayout::Load(TZLBArchive& archive, const std::string& picture, const std::string& keyFile,
                           const std::string& charFile) {
    // Both lists are emptied first because a bad coordinate leaves this method before ReadCharFile
    // runs; old characters would otherwise point into the new key list.
    Keys.clear();
    CharMap.clear();
    QImage image;
    try {
        LoadScaledPicture(image, picture, archive, PictureRatio());
    } catch (const std::exception&) {
        image = QImage(); // a missing or unreadable picture shows nothing
    }
    // BlendRect writes pixels as 32-bit values, so the picture is converted whatever format it was
    // loaded in. It is stored before the key file is read, so it survives a throw there.
    Picture = image.isNull() ? QImage() : image.convertToFormat(QImage::Format_RGB32);
    ReadKeyFile(MemberLines(archive, keyFile), Keys, keyFile);
    ReadCharFile(MemberLines(archive, charFile), Keys, CharMap);
}

std::vector<int> TKeyboardLayout::FirstKeys() const {
    // One slot for each byte value. An entry whose Key1 is -1 leaves its slot open, so a later
    // entry for the same character can fill it; Key2 is not considered.
    std::vector<int> firstKey(256, -1);
    for (const TCharDef& c : CharMap)
        if (firstKey[c.Char] < 0)
            firstKey[c.Char] = c.Key1;
    return firstKey;
}

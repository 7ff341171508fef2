// Fuzz target: any bytes as an image list (a ".dxg" member). The first byte chooses the ratio
// (bit 0: a "@2x" list) and whether the rest is taken as it stands (bit 1) or as a list without
// its checksum, which is appended, so that the fuzzer reaches the items behind the check.
// A list read whole has pictures within the picture bound, of the asked ratio, with patterns that
// cut the picture into at least one whole pattern; it writes out and reads back the same.
#include "platform/ImageListFile.h"
#include "resources/Jpeg.h"

#include <QRect>
#include <cstdint>
#include <cstdlib>
#include <zlib.h>

namespace {

void Check(const TPictureItem& item, int ratio) {
    const QImage& p = item.Picture;
    if (p.isNull() || !PictureSizeAllowed(p.width(), p.height()))
        std::abort();
    if (item.Scale() != ratio || p.width() != item.Width() * ratio || p.height() != item.Height() * ratio)
        std::abort();
    if (item.PatternW() < 1 || item.PatternW() > item.Width() || item.PatternH() < 1 ||
        item.PatternH() > item.Height())
        std::abort();
    const int count = item.PatternCount();
    if (count < 1)
        std::abort();
    const QRect area(0, 0, item.Width(), item.Height());
    for (int i : {0, count - 1})
        if (!area.contains(item.PatternRect(i)))
            std::abort();
    if (!item.PatternRect(count).isNull() || !item.PatternRect(-1).isNull())
        std::abort();
    if ((item.TransparentColor & 0xFF000000u) != 0)
        std::abort();
}

bool Same(const TPictureItem& a, const TPictureItem& b) {
    return a.Name == b.Name && a.PatternWidth == b.PatternWidth && a.PatternHeight == b.PatternHeight &&
           a.Transparent == b.Transparent && a.TransparentColor == b.TransparentColor &&
           a.Picture.size() == b.Picture.size() &&
           a.Picture.devicePixelRatio() == b.Picture.devicePixelRatio() &&
           a.Picture.convertToFormat(QImage::Format_RGB32) == b.Picture.convertToFormat(QImage::Format_RGB32);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const int ratio = (data[0] & 1) ? 2 : 1;
    QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (!(data[0] & 2)) {
        const uint32_t crc = uint32_t(crc32(crc32(0L, nullptr, 0), data + 1, uInt(size - 1)));
        for (int i = 0; i < 4; ++i)
            bytes.append(char((crc >> (8 * i)) & 0xFF));
    }
    TPictureItems items;
    try {
        items = ReadImageListFile(bytes, ratio);
    } catch (const EImageListError& e) {
        if (*e.what() == '\0')
            std::abort(); // a refusal says what is wrong
        return 0;
    }
    for (const auto& item : items)
        Check(*item, ratio);
    TPictureItems again;
    try {
        again = ReadImageListFile(WriteImageListFile(items), ratio);
    } catch (const EImageListError&) {
        std::abort(); // what was read is written so that it reads again
    }
    if (again.size() != items.size())
        std::abort();
    for (size_t i = 0; i < items.size(); ++i)
        if (!Same(*items[i], *again[i]))
            std::abort();
    return 0;
}

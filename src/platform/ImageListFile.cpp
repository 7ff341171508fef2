/*
 * Writes and reads the image list format and numbers the patterns within a picture. Writing
 * appends everything to one byte array and ends with a CRC over it. Reading verifies that CRC
 * before parsing, then takes every field through a bounds-checked cursor and checks an item's
 * sizes before allocating its picture. Any failure throws, so a caller gets the whole list or
 * nothing.
 */
#include "ImageListFile.h"

#include "resources/Jpeg.h"

#include <zlib.h>

namespace {

constexpr char kMagic[] = "TYIMGLS1";
constexpr size_t kMagicSize = 8;
constexpr int kMaxSide = 8192;

void PutU16(QByteArray& out, unsigned v) {
    out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}

void PutU32(QByteArray& out, uint32_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

uint32_t Crc(const char* data, size_t size) {
    // zlib takes its length as a uInt, which may be narrower than size_t, so the data goes in
    // pieces of at most 1 GiB, each continuing from the previous CRC.
    uLong crc = crc32(0L, nullptr, 0);
    while (size > 0) {
        const uInt chunk = uInt(std::min<size_t>(size, 1u << 30));
        crc = crc32(crc, reinterpret_cast<const Bytef*>(data), chunk);
        data += chunk;
        size -= chunk;
    }
    return uint32_t(crc);
}

class TCursor {
public:
    TCursor(const char* data, size_t size)
        : Data_(reinterpret_cast<const unsigned char*>(data)), Size_(size) {}
    size_t Left() const { return Size_ - Pos_; }
    const unsigned char* Take(size_t n) {
        // Comparing with what is left, not testing Pos_ + n, keeps a huge n from wrapping round.
        // Pos_ never passes Size_, so Left() cannot wrap either.
        if (n > Left())
            throw EImageListError("Image list truncated");
        const unsigned char* p = Data_ + Pos_;
        Pos_ += n;
        return p;
    }
    unsigned U8() { return *Take(1); }
    unsigned U16() {
        const unsigned char* p = Take(2);
        return unsigned(p[0]) | unsigned(p[1]) << 8;
    }
    uint32_t U32() {
        // The low half needs its own statement: within one expression the two U16() calls could
        // run in either order and swap the halves.
        const uint32_t lo = U16();
        return lo | uint32_t(U16()) << 16;
    }

private:
    const unsigned char* Data_;
    size_t Size_;
    size_t Pos_ = 0;
};

} // namespace

int TPictureItem::PatternCount() const {
    const int pw = PatternW(), ph = PatternH();
    if (pw <= 0 || ph <= 0)
        return 0;
    // Whole patterns only: a 100 x 50 picture with 32 x 32 patterns has 3 * 1 = 3, and the strips
    // left at the right and bottom belong to none.
    return (Width() / pw) * (Height() / ph);
}

QRect TPictureItem::PatternRect(int pattern) const {
    const int count = PatternCount();
    if (count == 0 || pattern < 0 || pattern >= count)
        return {};
    const int perRow = Width() / PatternW();
    // With 3 patterns of 32 x 32 per row, pattern 4 is in column 1 of row 1, at (32, 32). A
    // nonzero count guarantees that perRow is at least 1.
    return QRect((pattern % perRow) * PatternW(), (pattern / perRow) * PatternH(), PatternW(), PatternH());
}

QByteArray WriteImageListFile(const TPictureItems& items) {
    QByteArray out(kMagic, kMagicSize);
    PutU32(out, uint32_t(items.size()));
    for (const auto& item : items) {
        // Gives three bytes per pixel in file order. QImage may pad its scan lines, so the rows
        // are appended one by one at width * 3 bytes.
        const QImage rgb = item->Picture.convertToFormat(QImage::Format_RGB888);
        if (item->Name.size() > 0xFFFF || rgb.width() > kMaxSide || rgb.height() > kMaxSide)
            throw EImageListError("Image list item too large: " + item->Name);
        PutU16(out, unsigned(item->Name.size()));
        out.append(item->Name.data(), qsizetype(item->Name.size()));
        PutU16(out, unsigned(rgb.width()));
        PutU16(out, unsigned(rgb.height()));
        // The file counts pixels: a picture of ratio 2 has patterns of twice its program size.
        PutU16(out, unsigned(item->PatternW() * item->Scale()));
        PutU16(out, unsigned(item->PatternH() * item->Scale()));
        out.append(char(item->Transparent ? 1 : 0));
        out.append(char(qRed(item->TransparentColor)))
            .append(char(qGreen(item->TransparentColor)))
            .append(char(qBlue(item->TransparentColor)));
        for (int y = 0; y < rgb.height(); ++y)
            out.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), qsizetype(rgb.width()) * 3);
    }
    PutU32(out, Crc(out.constData(), size_t(out.size())));
    return out;
}

TPictureItems ReadImageListFile(const QByteArray& bytes, int ratio) {
    if (ratio != 1 && ratio != 2)
        throw EImageListError("Invalid image list ratio");
    // The 8 bytes are the item count and the CRC, so body - kMagicSize below is at least 4 and
    // cannot wrap.
    if (size_t(bytes.size()) < kMagicSize + 8 || bytes.left(kMagicSize) != QByteArray(kMagic, kMagicSize))
        throw EImageListError("Not an image list");
    const size_t body = size_t(bytes.size()) - 4;
    TCursor tail(bytes.constData() + body, 4);
    if (tail.U32() != Crc(bytes.constData(), body))
        throw EImageListError("Image list damaged (checksum error)");

    TCursor in(bytes.constData() + kMagicSize, body - kMagicSize);
    const uint32_t count = in.U32();
    TPictureItems items;
    // Nothing is reserved from count: one larger than the data runs into the cursor's exception.
    for (uint32_t i = 0; i < count; ++i) {
        auto item = std::make_unique<TPictureItem>();
        const unsigned nameLength = in.U16();
        const unsigned char* name = in.Take(nameLength);
        item->Name.assign(reinterpret_cast<const char*>(name), nameLength);
        const int w = int(in.U16()), h = int(in.U16());
        item->PatternWidth = int(in.U16());
        item->PatternHeight = int(in.U16());
        const unsigned transparent = in.U8();
        const int r = int(in.U8()), g = int(in.U8()), b = int(in.U8());
        if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide)
            throw EImageListError("Invalid picture size in image list item \"" + item->Name + "\"");
        // Held to the bound of every picture (the largest shipped item is 768 x 96), before its
        // pixels are looked at.
        if (!PictureSizeAllowed(w, h))
            throw EImageListTooLarge("Image list item \"" + item->Name + "\" of " + std::to_string(w) + "x" +
                                     std::to_string(h) + " pixels is too large");
        // In memory 0 stands for the whole picture, but the writer stores the resolved size, so a
        // 0 in a file is an error.
        if (item->PatternWidth == 0 || item->PatternHeight == 0 || item->PatternWidth > w ||
            item->PatternHeight > h)
            throw EImageListError("Invalid pattern size in image list item \"" + item->Name + "\"");
        if (w % ratio != 0 || h % ratio != 0 || item->PatternWidth % ratio != 0 ||
            item->PatternHeight % ratio != 0)
            throw EImageListError("Invalid pattern size in image list item \"" + item->Name + "\"");
        // At ratio 2 a stored pattern width of 64 becomes 32; the check above has ruled out a
        // remainder.
        item->PatternWidth /= ratio;
        item->PatternHeight /= ratio;
        if (transparent > 1)
            throw EImageListError("Invalid transparency in image list item \"" + item->Name + "\"");
        item->Transparent = transparent == 1;
        // qRgb sets alpha to 255, and the mask clears it to give the 0x00RRGGBB form.
        item->TransparentColor = qRgb(r, g, b) & 0xFFFFFFu;
        // The size is checked against what is there before anything is allocated.
        const unsigned char* pixels = in.Take(size_t(w) * size_t(h) * 3);
        QImage picture(w, h, QImage::Format_ARGB32_Premultiplied);
        if (picture.isNull())
            throw EImageListError("Image list item too large: " + item->Name);
        for (int y = 0; y < h; ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
            const unsigned char* p = pixels + size_t(y) * size_t(w) * 3;
            for (int x = 0; x < w; ++x, p += 3)
                row[x] = qRgb(p[0], p[1], p[2]);
        }
        // Scale() reads this ratio, so without it Width() and PatternCount() would work in file
        // pixels against pattern sizes already halved.
        picture.setDevicePixelRatio(ratio);
        item->Picture = std::move(picture);
        items.push_back(std::move(item));
    }
    // The cursor stops before the CRC, so bytes left here mean the count is lower than what the
    // file holds.
    if (in.Left() != 0)
        throw EImageListError("Image list has unexpected data at its end");
    return items;
}

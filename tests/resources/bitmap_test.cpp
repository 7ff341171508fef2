// Plain bitmaps (24 bits a pixel, uncompressed) decoded by the quick road exactly as Qt's BMP
// reader decodes them, and every other kind left to Qt's reader.
#include "resources/ArchiveLoaders.h"
#include "resources/Bitmap.h"
#include "resources/ZLIBArchive.h"
#include "support/FuzzReplay.h"

#include <QBuffer>
#include <QImageReader>
#include <gtest/gtest.h>
#include <string>

namespace {

void Put32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s[at + size_t(i)] = char((v >> (8 * i)) & 0xff);
}

void Put16(std::string& s, size_t at, uint16_t v) {
    s[at] = char(v & 0xff);
    s[at + 1] = char(v >> 8);
}

struct TBmpShape {
    int Width;
    int Height; // negative: rows top-down
    int Bits = 24;
    uint32_t InfoSize = 40;
    int32_t PerMetre = 2835;
    size_t Cut = 0; // bytes cut from the end
};

// A bitmap written by hand, every pixel a different colour, rows padded to four bytes.
std::string MakeBitmap(const TBmpShape& shape) {
    const int rows = shape.Height < 0 ? -shape.Height : shape.Height;
    const size_t palette = shape.Bits == 8 ? 256 * 4 : 0;
    const size_t stride = (size_t(shape.Width) * size_t(shape.Bits / 8) + 3) & ~size_t(3);
    const size_t offset = 14 + shape.InfoSize + palette;
    std::string s(offset + stride * size_t(rows), '\0');
    s[0] = 'B';
    s[1] = 'M';
    Put32(s, 2, uint32_t(s.size()));
    Put32(s, 10, uint32_t(offset));
    Put32(s, 14, shape.InfoSize);
    Put32(s, 18, uint32_t(shape.Width));
    Put32(s, 22, uint32_t(shape.Height));
    Put16(s, 26, 1);
    Put16(s, 28, uint16_t(shape.Bits));
    Put32(s, 38, uint32_t(shape.PerMetre));
    Put32(s, 42, uint32_t(shape.PerMetre));
    for (size_t i = 0; i < palette; ++i)
        s[14 + shape.InfoSize + i] = char(i * 7);
    for (size_t i = offset; i < s.size(); ++i)
        s[i] = char(i * 31 + i / 7);
    s.resize(s.size() - shape.Cut);
    return s;
}

QImage ByQt(const std::string& bytes) {
    QByteArray data = QByteArray::fromStdString(bytes);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

void ExpectSameAsQt(const QImage& ours, const QImage& qt, const std::string& what) {
    ASSERT_EQ(ours.isNull(), qt.isNull()) << what;
    EXPECT_EQ(ours.format(), qt.format()) << what;
    EXPECT_EQ(ours.size(), qt.size()) << what;
    EXPECT_EQ(ours.dotsPerMeterX(), qt.dotsPerMeterX()) << what;
    EXPECT_EQ(ours.dotsPerMeterY(), qt.dotsPerMeterY()) << what;
    EXPECT_TRUE(ours == qt) << what;
}

} // namespace

TEST(PlainBitmap, DecodesAsQtDoesForEveryRowPaddingAndOrder) {
    const TBmpShape shapes[] = {
        {1, 1},  {2, 3},    {3, 2},  {4, 5},   {5, 4},          {6, 1},          {7, 7},
        {33, 9}, {150, 38}, {5, -3}, {17, -4}, {9, 2, 24, 124}, {9, 2, 24, 108}, {8, 3, 24, 40, 0},
    };
    for (const TBmpShape& shape : shapes) {
        const std::string bytes = MakeBitmap(shape);
        const std::string what = std::to_string(shape.Width) + "x" + std::to_string(shape.Height) + " info " +
                                 std::to_string(shape.InfoSize);
        QImage quick;
        ASSERT_EQ(
            DecodePlainBitmap(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), quick),
            TPlainBitmap::Decoded)
            << what;
        ExpectSameAsQt(quick, ByQt(bytes), what);
        // Straight to 3 bytes a pixel: what converting Qt's picture gives.
        QImage packed;
        ASSERT_EQ(DecodePlainBitmap(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                    packed, nullptr, QImage::Format_RGB888),
                  TPlainBitmap::Decoded)
            << what;
        ExpectSameAsQt(packed, ByQt(bytes).convertToFormat(QImage::Format_RGB888), what + " at 3 bytes");
        // Both roads of the loaders: bytes in memory and a buffer read from where it stands.
        ExpectSameAsQt(DecodePicture(bytes.data(), bytes.size(), "bmp"), ByQt(bytes), what);
        QByteArray data = QByteArray::fromStdString("xyz" + bytes);
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        buffer.seek(3);
        ExpectSameAsQt(DecodePicture(buffer, "BMP"), ByQt(bytes), what + " from a buffer");
    }
}

TEST(PlainBitmap, OtherKindsAndDamageGoToQtsReader) {
    const TBmpShape others[] = {
        {4, 4, 8},               // a palette
        {4, 4, 32},              // 32 bits a pixel
        {4, 4, 24, 40, 2835, 1}, // one byte short of the last row
        {4, 4, 24, 12},          // an old OS/2 header
    };
    for (const TBmpShape& shape : others) {
        const std::string bytes = MakeBitmap(shape);
        const std::string what = std::to_string(shape.Bits) + " bits, info " +
                                 std::to_string(shape.InfoSize) + ", cut " + std::to_string(shape.Cut);
        QImage untouched(2, 2, QImage::Format_RGB32);
        untouched.fill(Qt::red);
        QImage image = untouched;
        EXPECT_EQ(
            DecodePlainBitmap(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), image),
            TPlainBitmap::Other)
            << what;
        EXPECT_TRUE(image == untouched) << what;
        const QImage ours = DecodePicture(bytes.data(), bytes.size(), "bmp");
        if (shape.Cut == 0) {
            ExpectSameAsQt(ours, ByQt(bytes), what);
        } else {
            // Qt leaves the rows it could not read as they were allocated: only the size compares.
            EXPECT_EQ(ours.size(), ByQt(bytes).size()) << what;
        }
    }
    // Not a bitmap at all, and a bitmap too large to decode (refused from its header alone).
    EXPECT_TRUE(DecodePicture("not a bitmap", 12, "bmp").isNull());
    std::string huge = MakeBitmap({4, 4});
    Put32(huge, 18, 5000);
    QSize refused;
    EXPECT_TRUE(DecodePicture(huge.data(), huge.size(), "bmp", &refused).isNull());
    EXPECT_EQ(refused, QSize(5000, 4));
}

TEST(PlainBitmap, TheShippedPicturesDecodeAsQtDecodesThem) {
    TZLBArchive archive;
    archive.OpenFile(qEnvironmentVariable("TYPORIA_PROGRAM_DIR") + QStringLiteral("/interface.zlb"));
    int plain = 0;
    for (int i = 0; i < archive.Count(); ++i) {
        const TZLBEntry entry = archive.GetEntry(i);
        const std::string name = entry.EntryPath + entry.EntryName;
        if (name.size() < 4 || name.compare(name.size() - 4, 4, ".bmp") != 0)
            continue;
        const std::string bytes = archive.Extract(name);
        QImage quick;
        if (DecodePlainBitmap(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), quick) ==
            TPlainBitmap::Decoded)
            ++plain;
        ExpectSameAsQt(DecodePicture(bytes.data(), bytes.size(), "bmp"), ByQt(bytes), name);
    }
    EXPECT_GT(plain, 100); // the quick road is the one the program's pictures take
}

TYPORIA_FUZZ_ENTRY(ReplayBitmap);

// The inputs kept from fuzzing bitmap members (plain ones of odd widths, top-down rows, a later
// header, trailing bytes) decode as Qt's reader decodes them, within the size bound.
TEST(PlainBitmap, InputsKeptFromFuzzingDecodeAsQtsReaderDoes) {
    ReplayFuzzCorpus(QString::fromUtf8(TYPORIA_FUZZ_CORPUS_BITMAP), ReplayBitmap);
}

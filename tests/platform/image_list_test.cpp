// Image lists: the file round trip, damaged files refused with a clear error, and the image list
// the program ships.
#include "ZlbTestUtil.h"
#include "platform/ImageList.h"
#include "support/FuzzReplay.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

QImage Pattern(int w, int h, int seed) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb((x * 7 + seed) & 0xFF, (y * 13 + seed) & 0xFF, (x ^ y) & 0xFF));
    return img;
}

TImageList Sample() {
    TImageList list;
    list.Add("Explosion", Pattern(96, 64, 1), 32, 32, qRgb(0, 0, 0));
    list.Add("\xB9" /* ą */, Pattern(20, 30, 2), 10, 15, qRgb(0, 255, 0));
    list.Add("panel", Pattern(7, 5, 3)); // opaque, one pattern
    return list;
}

TEST(ImageList, RoundTripKeepsNamesPatternsTransparencyAndPixels) {
    const TImageList original = Sample();
    TImageList back;
    back.LoadFromBytes(original.SaveToBytes());
    ASSERT_EQ(back.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        const TPictureItem& a = *original.Item(i);
        const TPictureItem& b = *back.Item(i);
        SCOPED_TRACE(a.Name);
        EXPECT_EQ(b.Name, a.Name);
        EXPECT_EQ(b.PatternW(), a.PatternW());
        EXPECT_EQ(b.PatternH(), a.PatternH());
        EXPECT_EQ(b.Transparent, a.Transparent);
        EXPECT_EQ(b.TransparentColor, a.TransparentColor);
        EXPECT_EQ(b.Picture, a.Picture);
    }
    EXPECT_EQ(back.Find("Explosion")->PatternCount(), 6);
    EXPECT_EQ(back.Find("Explosion")->PatternRect(4), QRect(32, 32, 32, 32));
    EXPECT_EQ(back.Find("panel")->PatternCount(), 1);
    EXPECT_EQ(back.FindNoCase("\xA5" /* Ą */), back.Item(1));
    EXPECT_EQ(back.FindNoCase("EXPLOSION"), back.Item(0));
    EXPECT_EQ(back.Find("EXPLOSION"), nullptr);
}

TEST(ImageList, DamagedFilesAreRefusedAndTheListKept) {
    const QByteArray good = Sample().SaveToBytes();
    QByteArray flipped = good;
    flipped[100] = char(flipped[100] ^ 0x40);
    QByteArray wrongMagic = good;
    wrongMagic[0] = 'X';
    // A header that lies about its size, with a checksum that fits: caught by the size checks
    // before anything is allocated.
    auto resealed = [](QByteArray body) {
        body.chop(4);
        uLong crc = crc32(0L, nullptr, 0);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()));
        for (int i = 0; i < 4; ++i)
            body.append(char((crc >> (8 * i)) & 0xFF));
        return body;
    };
    QByteArray bigPicture = good;
    // First item: magic 8, count 4, name length 2 + "Explosion" 9, then width at 23.
    bigPicture[23] = char(0xFF);
    bigPicture[24] = char(0x1F);
    QByteArray hugeItem = good; // 8192 x 8192, as a hostile list states it
    hugeItem[23] = 0, hugeItem[24] = char(0x20), hugeItem[25] = 0, hugeItem[26] = char(0x20);
    QByteArray badPattern = good;
    badPattern[27] = char(200); // pattern width 200 > picture width 96
    badPattern[28] = 0;
    QByteArray moreItems = good;
    moreItems[8] = 9;
    const struct {
        const char* Name;
        QByteArray Bytes;
        const char* Message;
    } cases[] = {
        {"empty", QByteArray(), "Not an image list"},
        {"wrong magic", wrongMagic, "Not an image list"},
        {"bit flipped", flipped, "Image list damaged (checksum error)"},
        {"cut short", good.left(good.size() - 50), "Image list damaged (checksum error)"},
        {"huge picture", resealed(bigPicture),
         "Image list item \"Explosion\" of 8191x64 pixels is too large"},
        {"8192 x 8192 item", resealed(hugeItem),
         "Image list item \"Explosion\" of 8192x8192 pixels is too large"},
        {"pattern wider than picture", resealed(badPattern),
         "Invalid pattern size in image list item \"Explosion\""},
        {"more items than stored", resealed(moreItems), "Image list truncated"},
        {"bytes after the items", resealed(good.left(good.size() - 4) + "xyz" + "1234"),
         "Image list has unexpected data at its end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TImageList list = Sample();
        try {
            list.LoadFromBytes(c.Bytes);
            ADD_FAILURE() << "accepted";
        } catch (const EImageListError& e) {
            EXPECT_STREQ(e.what(), c.Message);
        }
        EXPECT_EQ(list.Count(), 3); // unchanged
    }
}

TEST(ImageList, LoadsFromAnArchiveMember) {
    QTemporaryDir dir;
    const QByteArray file = Sample().SaveToBytes();
    const QString path = dir.filePath("game.zlb");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromStdString(zlbtest::Plain({zlbtest::M("LIST.DXG", file.toStdString())})));
    f.close();
    TZLBArchive archive;
    archive.OpenFile(path);
    TImageList list;
    list.LoadFromArchive(archive, "list.dxg");
    EXPECT_EQ(list.Count(), 3);
    EXPECT_THROW(list.LoadFromArchive(archive, "none.dxg"), EZLBError);
    EXPECT_EQ(list.Count(), 3);
}

// A list at twice the pixels: patterns in program pixels in memory, pixels in the file, and the
// archive's "@2x" member taken at ratio 2 only (a list without one comes plain).
TEST(ImageList, AtRatioTwoTheDoubledListKeepsProgramSizes) {
    QImage doubled = Pattern(192, 128, 4);
    doubled.setDevicePixelRatio(2);
    TImageList hi;
    hi.Add("Explosion", doubled, 32, 32, qRgb(0, 0, 0));
    const QByteArray file = hi.SaveToBytes();
    // The first item's pattern width in the file (after magic, count, name length, name, w, h).
    const int at = 8 + 4 + 2 + 9 + 2 + 2;
    EXPECT_EQ(uchar(file[at]) | uchar(file[at + 1]) << 8, 64);
    // Read plain it is a list of bigger patterns; at ratio 2 the same patterns as the plain list.
    TImageList asPlain;
    asPlain.LoadFromBytes(file);
    EXPECT_EQ(asPlain.Item(0)->PatternW(), 64);
    TImageList back;
    back.LoadFromBytes(file, 2);
    const TPictureItem& item = *back.Item(0);
    EXPECT_EQ(item.Picture.devicePixelRatio(), 2.0);
    EXPECT_EQ(QSize(item.Width(), item.Height()), QSize(96, 64));
    EXPECT_EQ(QSize(item.PatternW(), item.PatternH()), QSize(32, 32));
    EXPECT_EQ(item.PatternCount(), 6);
    EXPECT_EQ(item.PatternRect(4), QRect(32, 32, 32, 32));
    // Sizes that do not halve are no list at twice the pixels.
    TImageList odd;
    odd.Add("odd", Pattern(21, 10, 5), 7, 10);
    EXPECT_THROW(back.LoadFromBytes(odd.SaveToBytes(), 2), EImageListError);
    EXPECT_EQ(back.Count(), 1);

    QTemporaryDir dir;
    const QString path = dir.filePath("game.zlb");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromStdString(
        zlbtest::Plain({zlbtest::M("LIST.DXG", Sample().SaveToBytes().toStdString()),
                        zlbtest::M("LIST@2x.DXG", file.toStdString()),
                        zlbtest::M("PLAIN.DXG", odd.SaveToBytes().toStdString())})));
    f.close();
    TZLBArchive archive;
    archive.OpenFile(path);
    struct Case {
        const char* member;
        int ratio;
        int items;
        double pictureRatio;
    } cases[] = {{"LIST.DXG", 1, 3, 1.0}, {"LIST.DXG", 2, 1, 2.0}, {"PLAIN.DXG", 2, 1, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.member) + " at " + std::to_string(c.ratio));
        TImageList list;
        list.LoadFromArchive(archive, c.member, c.ratio);
        ASSERT_EQ(list.Count(), c.items);
        EXPECT_EQ(list.Item(0)->Picture.devicePixelRatio(), c.pictureRatio);
    }
}

TEST(ImageList, ShippedBombExplosionReadsAndAnimates) {
    const QString archivePath = qEnvironmentVariable("TYPORIA_PROGRAM_DIR") + "/bomber/bomber.zlb";
    ASSERT_TRUE(QFileInfo::exists(archivePath)) << archivePath.toStdString();
    TZLBArchive archive;
    archive.OpenFile(archivePath);
    TImageList list;
    list.LoadFromArchive(archive, "BOMBEXPLOSION.DXG");
    const TPictureItem* item = list.Find("Explosion");
    ASSERT_NE(item, nullptr);
    EXPECT_GE(item->PatternCount(), 4);
    EXPECT_TRUE(item->Transparent);
    EXPECT_EQ(item->TransparentColor, 0u);
    // Every pattern has something to show and transparent pixels around it.
    for (int p = 0; p < item->PatternCount(); ++p) {
        const QImage piece = item->Picture.copy(item->PatternRect(p));
        int lit = 0;
        for (int y = 0; y < piece.height(); ++y)
            for (int x = 0; x < piece.width(); ++x)
                lit += (piece.pixel(x, y) & 0xFFFFFFu) != 0;
        EXPECT_GT(lit, 0) << p;
        EXPECT_EQ(piece.pixel(0, 0) & 0xFFFFFFu, 0u) << p;
    }
}

} // namespace

TYPORIA_FUZZ_ENTRY(ReplayImageList);

// The inputs kept from fuzzing image lists (a shipped one, sizes beyond the picture bound, counts
// beyond the items, odd sizes at twice the pixels) keep the reader's rules.
TEST(ImageListFile, InputsKeptFromFuzzingKeepTheReadersRules) {
    ReplayFuzzCorpus(QString::fromUtf8(TYPORIA_FUZZ_CORPUS_IMAGELIST), ReplayImageList);
}

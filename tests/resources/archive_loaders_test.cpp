// Loading members through loaders, and BMP / JPEG pictures from archives.
#include "ZlbTestUtil.h"
#include "common/Language.h"
#include "common/TextUtils.h"
#include "common/translations.h"
#include "resources/ArchiveLoaders.h"
#include "resources/Jpeg.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <jpeglib.h>

using namespace zlbtest;
using zlbwrite::Storage;

namespace {

// A JPEG written with libjpeg itself: left half red, right half blue (or grey levels).
std::string MakeJpeg(int width, int height, bool gray) {
    // The standard error manager ends the process on a fatal libjpeg error, so there is no error
    // path here: callers must pass sizes that libjpeg accepts, at least 1 by 1.
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    // libjpeg allocates this buffer with malloc and may replace it while it grows. The pointer and
    // size are final only after jpeg_finish_compress, and the buffer is then ours to free.
    jpeg_mem_dest(&cinfo, &mem, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = gray ? 1 : 3;
    cinfo.in_color_space = gray ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // High quality keeps the flat halves close to the colours put in. The blocks around the border
    // between them can still blend, so tests sample well away from the middle.
    jpeg_set_quality(&cinfo, 95, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(size_t(width) * (gray ? 1 : 3));
    // jpeg_write_scanlines advances next_scanline itself, so the loop has no counter of its own.
    while (cinfo.next_scanline < cinfo.image_height) {
        for (int x = 0; x < width; ++x) {
            const bool left = x < width / 2;
            if (gray) {
                row[size_t(x)] = left ? 40 : 220;
            } else {
                row[size_t(x) * 3 + 0] = left ? 255 : 0;
                row[size_t(x) * 3 + 1] = 0;
                row[size_t(x) * 3 + 2] = left ? 0 : 255;
            }
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    // Finishing flushes the last bytes and stores the final pointer and size, so it has to come
    // before the copy below. Destroying the compressor does not free the output buffer.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string bytes(reinterpret_cast<char*>(mem), size);
    free(mem);
    return bytes;
}

std::string MakeBmp() {
    QImage image(5, 3, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    // BMP normally stores its rows bottom up. One odd pixel in the last column of the last row
    // would show a picture that was read flipped or shifted.
    image.setPixelColor(4, 2, QColor(250, 0, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "BMP"));
    return bytes.toStdString();
}

// Runs `f` and returns the text of the standard exception it throws, or an empty string when it
// throws none, so comparing with an expected message also fails when nothing was raised.
std::string MessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

// JPEG is lossy, so each channel may be off by up to 23: a red of 232 still passes for 255, while
// 231 does not.
bool Near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
           std::abs(a.blue() - b.blue()) < 24;
}

// A small, valid picture whose header states another size (what a hostile file does).
std::string WithJpegSize(std::string jpeg, int width, int height) {
    // The search starts behind the two-byte start marker and stops at the first baseline (C0) or
    // progressive (C2) frame header. After the marker come two length bytes and one precision
    // byte, which puts the height at +5 and the width at +7. The loop bound keeps the write at i +
    // 8 inside the string.
    for (size_t i = 2; i + 8 < jpeg.size(); ++i)
        if (uint8_t(jpeg[i]) == 0xFF && (uint8_t(jpeg[i + 1]) == 0xC0 || uint8_t(jpeg[i + 1]) == 0xC2)) {
            // Both sizes are big-endian: 4000 is 0x0FA0, written as 0F A0. The compressed data
            // stays that of the small picture.
            jpeg[i + 5] = char(height >> 8), jpeg[i + 6] = char(height & 0xFF);
            jpeg[i + 7] = char(width >> 8), jpeg[i + 8] = char(width & 0xFF);
            return jpeg;
        }
    // This marks the test as failed but does not stop it; the caller gets the bytes back
    // unchanged.
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

std::string WithBmpSize(std::string bmp, int width, int height) {
    // In a BMP the width is at byte 18 and the height at byte 22, each four bytes, little-endian:
    // 5000 is 0x1388, written as 88 13 00 00. The pixel data is left as it was.
    for (int i = 0; i < 4; ++i) {
        bmp[size_t(18 + i)] = char((width >> (8 * i)) & 0xFF);
        bmp[size_t(22 + i)] = char((height >> (8 * i)) & 0xFF);
    }
    return bmp;
}

// Gives each test its own freshly written and opened archive, with members that load, members that
// are damaged and members whose headers state large sizes, plus a small picture to detect unwanted
// changes.
class Loaders : public ::testing::Test {
protected:
    void SetUp() override {
        // The path is kept because some tests open the archive by file name and the refusal report
        // quotes it. broken.jpg is a real JPEG cut off after 200 bytes, while noise.jpg never was
        // one.
        path = tmp.Write(zlbwrite::WriteArchive({
            M("lines.txt", "first\r\nsecond\r\n"),
            M("photo.JPG", MakeJpeg(32, 16, false)),
            M("gray.jpg", MakeJpeg(16, 8, true)),
            M("photo.jpeg", MakeJpeg(8, 8, false)),
            M("picture.bmp", MakeBmp()),
            M("broken.bmp", "BM this is not a bitmap"),
            M("broken.jpg", MakeJpeg(32, 16, false).substr(0, 200)),
            M("noise.jpg", "not a jpeg at all"),
            M("huge.jpg", WithJpegSize(MakeJpeg(16, 16, false), 4000, 4000)),
            M("wide.jpg", WithJpegSize(MakeJpeg(16, 16, false), 8192, 16)),
            M("huge.bmp", WithBmpSize(MakeBmp(), 5000, 5000)),
            M("noext", "x"),
        }));
        archive.OpenFile(path);
        // No member is 2 x 2 or magenta, so a picture still equal to this one was not touched by a
        // load.
        old = QImage(2, 2, QImage::Format_RGB32);
        old.fill(Qt::magenta);
    }
    // Declared first and so destroyed last: the archive object is gone before its temporary folder
    // is removed.
    TempArchives tmp;
    QString path;
    TZLBArchive archive;
    QImage old;
};

} // namespace

TEST_F(Loaders, LoadFromArchiveFileHandsTheMemberToTheLoader) {
    // A missing member must leave this value alone, which shows that the loader was not called at
    // all.
    std::vector<std::string> lines = {"kept"};
    auto loader = [&](QIODevice& s) { lines = SplitLines(s.readAll().toStdString()); };
    EXPECT_FALSE(LoadFromArchiveFile(path, "missing.txt", loader));
    EXPECT_EQ(lines, std::vector<std::string>{"kept"});
    // The member is stored as lines.txt; the lookup ignores case.
    EXPECT_TRUE(LoadFromArchiveFile(path, "LINES.txt", loader));
    EXPECT_EQ(lines, (std::vector<std::string>{"first", "second"}));
    // Errors of the archive itself reach the caller.
    EXPECT_EQ(MessageOf([&] { LoadFromArchiveFile(tmp.Path("none.zlb"), "lines.txt", loader); }),
              "Archive file not found");
    // Write without a name uses test.zlb, the very file the fixture opened, and overwrites it.
    // This has to stay the last step of the test.
    EXPECT_THROW(LoadFromArchiveFile(tmp.Write("short"), "lines.txt", loader), EZLBError);
}

// Here a missing member, a throwing loader and an archive that was never opened all come back as
// false. The counter shows that the loader ran only for the member that was found.
TEST_F(Loaders, LoadFromArchiveNeverRaises) {
    int calls = 0;
    auto counting = [&](QIODevice&) { ++calls; };
    EXPECT_TRUE(LoadFromArchive("lines.txt", archive, counting));
    EXPECT_FALSE(LoadFromArchive("missing.txt", archive, counting));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(LoadFromArchive("lines.txt", archive, [](QIODevice&) { throw std::runtime_error("bad"); }));
    TZLBArchive closed;
    EXPECT_FALSE(LoadFromArchive("lines.txt", closed, counting));
    EXPECT_EQ(calls, 1);
}

TEST_F(Loaders, PicturesLoadByExtension) {
    QImage picture = old;
    LoadPictureFromArchive(picture, "photo.JPG", archive); // capital extension
    ASSERT_EQ(picture.size(), QSize(32, 16));
    EXPECT_TRUE(Near(picture.pixelColor(2, 8), QColor(255, 0, 0)))
        << picture.pixelColor(2, 8).name().toStdString();
    EXPECT_TRUE(Near(picture.pixelColor(29, 8), QColor(0, 0, 255)));

    LoadPictureFromArchive(picture, "GRAY.JPG", archive);
    ASSERT_EQ(picture.size(), QSize(16, 8));
    EXPECT_TRUE(Near(picture.pixelColor(1, 1), QColor(40, 40, 40)));
    EXPECT_TRUE(Near(picture.pixelColor(14, 6), QColor(220, 220, 220)));

    // BMP keeps colours exactly, so these are compared for equality and not with Near.
    LoadPictureFromArchive(picture, "picture.BMP", archive);
    ASSERT_EQ(picture.size(), QSize(5, 3));
    EXPECT_EQ(picture.pixelColor(0, 0), QColor(10, 200, 30));
    EXPECT_EQ(picture.pixelColor(4, 2), QColor(250, 0, 0));
}

// Which member a screen of ratio 1 or 2 is shown, in Polish and in English: the "@2x" version of
// the language's own variant, never one of another language.
TEST(HiDpiMembers, RatioMemberPrefersTheTwiceSizedVersionOfTheLanguagesVariant) {
    TempArchives tmp;
    // The same bytes serve for each picture, since the cases below compare member names and the
    // later checks only the ratio.
    const std::string bmp = MakeBmp();
    auto en = [&bmp](const char* name) { return M(name, bmp, Storage::Auto, "en/"); };
    const QString path = tmp.Write(zlbwrite::WriteArchive({
        M("both.bmp", bmp),
        M("both@2x.bmp", bmp), // 2x present
        M("plain.bmp", bmp),   // 2x absent
        M("worded.bmp", bmp),
        M("worded@2x.bmp", bmp),
        en("worded.bmp"),
        en("worded@2x.bmp"),
        M("label.bmp", bmp),
        M("label@2x.bmp", bmp),
        en("label.bmp"), // English without its 2x
        M("noext", "x"),
        M("noext@2x", "x"),
    }));
    TZLBArchive archive;
    archive.OpenFile(path);
    // One lookup: the current language, the member asked for, the screen's ratio and the member
    // name expected back. For missing.bmp the name asked for comes back unchanged, so the lookup
    // itself reports no failure.
    struct Case {
        const char* language;
        const char* member;
        int ratio;
        const char* shown;
    } cases[] = {
        {"pl", "both.bmp", 1, "both.bmp"},        {"pl", "both.bmp", 2, "both@2x.bmp"},
        {"pl", "plain.bmp", 2, "plain.bmp"},      {"pl", "worded.bmp", 2, "worded@2x.bmp"},
        {"en", "worded.bmp", 1, "en/worded.bmp"}, {"en", "worded.bmp", 2, "en/worded@2x.bmp"},
        {"en", "label.bmp", 2, "en/label.bmp"}, // not the Polish picture's 2x
        {"en", "both.bmp", 2, "both@2x.bmp"},   // no English variant at all
        {"pl", "noext", 2, "noext@2x"},           {"pl", "missing.bmp", 2, "missing.bmp"},
    };
    for (const Case& c : cases) {
        // The current language is shared by the whole process, so Polish is put back after the
        // loop for the loads below and for later tests.
        language::SetCurrent(QString::fromLatin1(c.language));
        EXPECT_EQ(RatioMember(archive, c.member, c.ratio), c.shown)
            << c.language << " " << c.member << " at " << c.ratio;
    }
    language::SetCurrent(QString::fromLatin1(language::kPolish));

    // The picture of a 2x member says so; a plain one keeps ratio 1.
    QImage picture;
    LoadScaledPicture(picture, "both.bmp", archive, 2);
    EXPECT_EQ(picture.devicePixelRatio(), 2.0);
    // Loads into the picture that just had ratio 2, so this also shows that the old ratio does not
    // linger.
    LoadScaledPicture(picture, "plain.bmp", archive, 2);
    EXPECT_EQ(picture.devicePixelRatio(), 1.0);
    LoadScaledPicture(picture, "both.bmp", archive, 1);
    EXPECT_EQ(picture.devicePixelRatio(), 1.0);
}

TEST_F(Loaders, FailedPicturesRaiseAndKeepThePreviousPicture) {
    // Only the start of each message is compared, as the rest may hold libjpeg's own wording.
    // wide.jpg shows that one long side is enough for a refusal: 8192 x 16 is only 131072 pixels.
    struct Case {
        std::string member;
        std::string message; // prefix
    } cases[] = {
        {"photo.jpeg", "unknown extension"},
        {"noext", "unknown extension"},
        {"missing.gif", "unknown extension"}, // refused before anything is read
        {"missing.bmp", "File not found in archive"},
        {"broken.bmp", "Bitmap image is not valid"},
        {"broken.jpg", "JPEG error: "},
        {"noise.jpg", "JPEG error: "},
        // Sizes beyond the bound are refused from the header: nothing of their size is allocated.
        {"huge.jpg", "JPEG image of 4000x4000 pixels is too large"},
        {"wide.jpg", "JPEG image of 8192x16 pixels is too large"},
        {"huge.bmp", "Bitmap image of 5000x5000 pixels is too large"},
    };
    for (const Case& c : cases) {
        // Each case starts from its own copy, so a picture changed by one failure cannot affect
        // the next.
        QImage picture = old;
        const std::string message = MessageOf([&] { LoadPictureFromArchive(picture, c.member, archive); });
        EXPECT_EQ(message.substr(0, c.message.size()), c.message) << c.member << ": " << message;
        EXPECT_EQ(picture, old) << c.member;
    }
    // A refused size is the one failure the user is told of: it names the member and the archive,
    // in the message table's words.
    TTranslations table;
    // The two %s take the member name and then the archive path, in the order the expected report
    // below fills them in.
    table.LoadFromStream("PictureTooLarge=Obraz %s w %s odrzucony.\n");
    // The global points at a local table, so it must be set back to null before this test returns.
    Translations = &table;
    for (const char* member : {"huge.jpg", "huge.bmp"}) {
        QImage picture;
        try {
            LoadPictureFromArchive(picture, member, archive);
            ADD_FAILURE() << member << " accepted";
        } catch (const EZLBError& e) {
            EXPECT_TRUE(e.TooLarge()) << member;
            EXPECT_EQ(e.Member(), member);
            // Only the beginning is checked: the report may go on after the translated sentence.
            EXPECT_TRUE(e.Report().startsWith(QStringLiteral("Obraz %1 w %2 odrzucony.\n").arg(member, path)))
                << e.Report().toStdString();
        }
    }
    Translations = nullptr;
    QImage picture;
    // Damage and refused size are told apart by exception type: a truncated JPEG must arrive as
    // EInvalidGraphic, not as the EZLBError that carries a report for the user.
    try {
        LoadPictureFromArchive(picture, "broken.jpg", archive);
    } catch (const EZLBError&) {
        ADD_FAILURE() << "a damaged picture is not a refused size";
    } catch (const EInvalidGraphic&) {
    }
}

// Besides the whole file and empty input, this tries the prefixes of 0, 7, 14 and so on bytes.
// libjpeg by itself only warns when data ends early and fills in the rest, so the decoder has to
// turn that into a failure.
TEST(Jpeg, DecodesOnlyWholeValidFiles) {
    const std::string good = MakeJpeg(9, 7, false);
    EXPECT_EQ(DecodeJpeg(reinterpret_cast<const unsigned char*>(good.data()), good.size()).size(),
              QSize(9, 7));
    std::string error;
    EXPECT_TRUE(DecodeJpeg(nullptr, 0, &error).isNull());
    EXPECT_FALSE(error.empty());
    // A damaged file is refused, not shown half grey.
    for (size_t n = 0; n < good.size(); n += 7)
        EXPECT_TRUE(DecodeJpeg(reinterpret_cast<const unsigned char*>(good.data()), n).isNull()) << n;
}

// The fuzzing seeds (RGB, grey, CMYK, progressive) decode; kept regression inputs only fail cleanly.
TEST(Jpeg, FuzzSeedsDecodeAndRegressionInputsFailCleanly) {
    const QDir corpus(QStringLiteral(TYPORIA_FUZZ_CORPUS_JPEG));
    const QFileInfoList files = corpus.entryInfoList(QDir::Files);
    // With a wrong or empty folder the loop would check nothing and the test would pass, so that
    // is a failure of its own.
    ASSERT_FALSE(files.isEmpty());
    for (const QFileInfo& f : files) {
        QFile file(f.absoluteFilePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        std::string error;
        const QImage image =
            DecodeJpeg(reinterpret_cast<const unsigned char*>(bytes.data()), size_t(bytes.size()), &error);
        // Exactly one of the two must hold: a picture with no error text, or no picture and a
        // reason. A null image with an empty error fails here, as does a picture that comes with
        // an error.
        EXPECT_NE(image.isNull(), error.empty()) << f.fileName().toStdString();
        // Only seeds are required to decode; other inputs may go either way as long as the check
        // above holds.
        if (f.fileName().startsWith(QStringLiteral("seed-"))) {
            EXPECT_FALSE(image.isNull()) << f.fileName().toStdString() << ": " << error;
        }
    }
}

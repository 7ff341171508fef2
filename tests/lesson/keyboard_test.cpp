// The on-screen keyboard and its layout model: key and character file reading, the tint of the
// highlighted keys, the layout list, and the layouts the program ships (keyboards.zlb of the
// program folder).
#include "ZlbWriter.h"
#include "common/Cp1250.h"
#include "lesson/KeybList.h"
#include "lesson/Keyboard.h"
#include "resources/ArchiveLoaders.h"
#include "resources/ZLIBArchive.h"
#include "support/FuzzReplay.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <set>

namespace {

// Turns literals into the vector of owned strings that ReadKeyFile takes, one element for one line
// of a file, with no line ends in them.
std::vector<std::string> Lines(std::initializer_list<const char*> lines) {
    return std::vector<std::string>(lines.begin(), lines.end());
}

// A linear search that stops at the first match, so a duplicated name gives its first key, the
// same choice ReadCharFile makes. The result is -1 when the name is absent; the shipped-layout
// tests index with it directly, so they may only ask for names their layout has.
int KeyIndex(const std::vector<TKeyDef>& keys, const std::string& name) {
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i].KeyName == name)
            return int(i);
    return -1;
}

// Encodes the picture in memory, so an archive member can be made from it without a file. BMP
// keeps the colours exactly, which the pixel-by-pixel comparisons with White and TintedWhite rely
// on. The check is EXPECT_TRUE because the ASSERT form returns without a value and does not
// compile in a function that returns one.
std::string BmpBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buf, "BMP"));
    return bytes.toStdString();
}

// White pixel under the navy half-opacity highlight: (0*128 + 255*127 + 127) / 255 = 127 for red
// and green, (128*128 + 255*127 + 127) / 255 = 191 for blue.
constexpr QRgb TintedWhite = 0xff7f7fbf;
// The alpha byte is ff because pixel() on an RGB32 image returns opaque colours, and comparing two
// QRgb values compares alpha too.
constexpr QRgb White = 0xffffffff;

} // namespace

// ---------------------------------------------------------------------------------------------
// Key file

TEST(KeyFile, RectanglesCoverXToXPlusWidth) {
    std::vector<TKeyDef> keys;
    ReadKeyFile(Lines({"En;500;100;60;40;530;60;30;40", "Aa;1;2;3;4", "Sp;;9;9;9", "Tb;5;6;7;8;;1;1;1"}),
                keys);
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0].KeyName, "En");
    ASSERT_EQ(keys[0].RectCount, 2);
    // The fields after the name are left, top, width and height, while the stored rectangle holds
    // the sums: 500 + 60 = 560 and 100 + 40 = 140. Tinting counts the right and bottom edges in,
    // so a width of 60 covers 61 columns.
    EXPECT_EQ(keys[0].Rects[0], (TKeyRect{500, 100, 560, 140}));
    // The second group of four fields works alike: 530 + 30 = 560 and 60 + 40 = 100.
    EXPECT_EQ(keys[0].Rects[1], (TKeyRect{530, 60, 560, 100}));
    EXPECT_EQ(keys[1].RectCount, 1);
    EXPECT_EQ(keys[1].Rects[0], (TKeyRect{1, 2, 4, 6}));
    // The key itself stays in the list without a rectangle, so the indexes of the keys after it do
    // not shift.
    EXPECT_EQ(keys[2].RectCount, 0) << "an empty field 2 gives no rectangle";
    EXPECT_EQ(keys[3].RectCount, 1) << "an empty field 6 gives no second rectangle";
    EXPECT_EQ(keys[3].Rects[0], (TKeyRect{5, 6, 12, 14}));
}

TEST(KeyFile, StopsAtTheFirstNameThatIsNotTwoCharacters) {
    // A name that is too short, too long or empty ends the reading quietly, with no exception,
    // unlike a bad coordinate. "Bb" after the stopper is well formed and must still not be read.
    const struct { const char* stopper; } cases[] = {{"A;1;1;1;1"}, {"Abc;1;1;1;1"}, {""}, {";1;1;1;1"}};
    for (const auto& c : cases) {
        std::vector<TKeyDef> keys;
        ReadKeyFile({"Aa;0;0;1;1", c.stopper, "Bb;0;0;1;1"}, keys);
        ASSERT_EQ(keys.size(), 1u) << "stopper: '" << c.stopper << "'";
        EXPECT_EQ(keys[0].KeyName, "Aa");
    }
}

TEST(KeyFile, ANonNumericCoordinateFailsAndKeepsTheKeysBefore) {
    // In order: a letter for a number, a missing height, a bad last field of the second rectangle,
    // a digit followed by a stray letter, and a number too large for a 32-bit int.
    const char* bad[] = {"Bb;1;x;1;1", "Bb;1;1;1", "Bb;1;1;1;1;2;2;2;q", "Bb;1;1;1;1e",
                         "Bb;99999999999;1;1;1"};
    for (const char* line : bad) {
        std::vector<TKeyDef> keys;
        EXPECT_THROW(ReadKeyFile({"Aa;0;0;1;1", line, "Cc;0;0;1;1"}, keys, "k.txt"), EKeyboardError) << line;
        // The failing key is not added, not even when its first rectangle was good, as in the
        // third case. Reading ends there, so "Cc" is missing too.
        ASSERT_EQ(keys.size(), 1u) << line;
        EXPECT_EQ(keys[0].KeyName, "Aa");
    }
    std::vector<TKeyDef> keys;
    try {
        ReadKeyFile({"Aa;0;0;1;1", "Bb;1;zz;1;1"}, keys, "pl_keys.txt");
        // Without this the test would pass when no exception comes, since the checks below run
        // only in the handler.
        FAIL() << "no error";
    } catch (const EKeyboardError& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find("pl_keys.txt"), std::string::npos) << text;
        EXPECT_NE(text.find("line 2"), std::string::npos) << text;
        EXPECT_NE(text.find("'zz'"), std::string::npos) << text;
    }
}

TEST(KeyFile, NegativeAndHugeValuesDoNotOverflow) {
    std::vector<TKeyDef> keys;
    // The spaces in " 3 " are accepted around a number. The second key takes both sums past the
    // ends of int, one at the top and one at the bottom.
    ReadKeyFile({"Aa;-5; 3 ;10;2", "Bb;2147483647;-2147483648;2147483647;-1"}, keys);
    ASSERT_EQ(keys.size(), 2u);
    // Left -5 plus width 10 gives 5, and top 3 plus height 2 gives 5.
    EXPECT_EQ(keys[0].Rects[0], (TKeyRect{-5, 3, 5, 5}));
    // 2147483647 + 2147483647 does not fit an int, so the edge stops at the largest value instead
    // of wrapping to a negative one.
    EXPECT_EQ(keys[1].Rects[0].Right, 2147483647);
    // -2147483648 + -1 stops at the smallest int. It is written as a subtraction because
    // 2147483648 is too large for an int literal.
    EXPECT_EQ(keys[1].Rects[0].Bottom, -2147483647 - 1);
}

// ---------------------------------------------------------------------------------------------
// Character file

TEST(CharFile, FourAndSevenByteLinesNameOneOrTwoKeys) {
    std::vector<TKeyDef> keys;
    // "Aa" stands at index 0 and again at index 3, to show which one a character gets.
    ReadKeyFile({"Aa;0;0;1;1", "Sh;0;0;1;1", "En;0;0;1;1", "Aa;5;5;1;1"}, keys);
    std::vector<TCharDef> map;
    // The format goes by byte positions: character, separator, two-byte key name, then optionally
    // another separator and name, which makes 4 or 7 bytes. The byte b6 is one character, 182, so
    // "\xb6;En" has 4 bytes. A line with an unknown key still makes an entry, hence six entries
    // from six lines.
    ReadCharFile({"a;Aa", "A|Aa|Sh", "\xb6;En", "x;Zz", "X;Aa;zz", "y;en"}, keys, map);
    ASSERT_EQ(map.size(), 6u);
    EXPECT_EQ(map[0].Char, 'a');
    EXPECT_EQ(map[0].Key1, 0) << "the first key of a duplicated name wins";
    EXPECT_EQ(map[0].Key2, -1);
    EXPECT_EQ(map[1].Key1, 0) << "separator bytes are not checked";
    EXPECT_EQ(map[1].Key2, 1);
    EXPECT_EQ(map[2].Char, 182);
    EXPECT_EQ(map[2].Key1, 2);
    EXPECT_EQ(map[3].Key1, -1) << "unknown key name";
    EXPECT_EQ(map[4].Key1, 0);
    EXPECT_EQ(map[4].Key2, -1) << "unknown second key";
    EXPECT_EQ(map[5].Key1, -1) << "names compare with letter case";
}

TEST(CharFile, ALineOfAnotherLengthEndsTheMap) {
    std::vector<TKeyDef> keys;
    ReadKeyFile({"Aa;0;0;1;1"}, keys);
    // These lines have 5, 8, 0, 3 and 6 bytes, none of them 4 or 7. A trailing separator is enough
    // to end the map, and the good line "c;Aa" after it is not reached.
    const char* stoppers[] = {"b;Aa;", "b;Aa;Aa;", "", "b;A", "b;Aa;A"};
    for (const char* stopper : stoppers) {
        std::vector<TCharDef> map;
        ReadCharFile({"a;Aa", stopper, "c;Aa"}, keys, map);
        ASSERT_EQ(map.size(), 1u) << "'" << stopper << "'";
        EXPECT_EQ(map[0].Char, 'a');
    }
}

// ---------------------------------------------------------------------------------------------
// Blending

TEST(BlendRect, TintsEdgesInclusiveAndClipsToThePicture) {
    QImage img(10, 6, QImage::Format_RGB32);
    img.fill(White);
    // The colour is alpha, red, green, blue, so 0x80000080 has an opacity of 128 and a blue of
    // 128. The rectangle from 2 to 4 and from 1 to 2 covers three columns and two rows.
    BlendRect(img, TKeyRect{2, 1, 4, 2}, 0x80000080);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool inside = x >= 2 && x <= 4 && y >= 1 && y <= 2;
            EXPECT_EQ(img.pixel(x, y), inside ? TintedWhite : White) << x << "," << y;
        }
    img.fill(White);
    // The rectangle reaches far outside the 10 x 6 picture on three sides. Only its overlap is
    // tinted, rows 4 and 5 over the full width, and row 3 just above stays white.
    BlendRect(img, TKeyRect{-100, 4, 1000, 1000}, 0x80000080);
    for (int x = 0; x < 10; ++x) {
        EXPECT_EQ(img.pixel(x, 3), White);
        EXPECT_EQ(img.pixel(x, 4), TintedWhite);
        EXPECT_EQ(img.pixel(x, 5), TintedWhite);
    }
    QImage empty;
    BlendRect(empty, TKeyRect{0, 0, 5, 5}, 0x80000080); // nothing to tint, no crash
    // Alpha is the opacity: 0 leaves the picture, 255 paints the colour.
    img.fill(0xff102030);
    // Equal edges name one pixel, because the edges are inclusive. Opacity 0 must leave even a
    // white tint without effect.
    BlendRect(img, TKeyRect{0, 0, 0, 0}, 0x00ffffff);
    BlendRect(img, TKeyRect{1, 0, 1, 0}, 0xffaabbcc);
    EXPECT_EQ(img.pixel(0, 0), 0xff102030);
    EXPECT_EQ(img.pixel(1, 0), 0xffaabbcc);
}

// ---------------------------------------------------------------------------------------------
// The control on a small archive: a white 20 x 10 picture, four keys, five characters.

class KeyboardArchiveTest : public ::testing::Test {
protected:
    // The pictures are plain white, so a pixel of another colour can only come from the tint. With
    // inclusive edges "Aa" covers columns 0 to 2 and rows 0 to 1, and "Sh" columns 10 to 13 and
    // rows 8 to 9. The space names "Sp", which the key file lacks on purpose. The last two members
    // break off at their second line: one holds a word for a coordinate, the other a line of a
    // length the reader does not accept.
    void SetUp() override {
        QImage picture(20, 10, QImage::Format_RGB32);
        picture.fill(White);
        QImage twice(40, 20, QImage::Format_RGB32); // shown on a high-density screen only
        twice.fill(White);
        Write("kb.zlb", {{"kb.bmp", BmpBytes(picture)},
                         {"kb@2x.bmp", BmpBytes(twice)},
                         {"kb_keys.txt", "Aa;0;0;2;1\r\nSh;10;8;3;1\r\nEn;15;0;2;2;17;3;2;2\r\n"},
                         {"kb_chars.txt", "a;Aa\r\nA;Aa;Sh\r\n\xb6;En\r\n ;Sp\r\n"},
                         {"bad_keys.txt", "Aa;0;0;2;1\r\nSh;10;eight;3;1\r\nEn;15;0;2;2\r\n"},
                         {"short_chars.txt", "a;Aa\r\nA;Aa;S\r\n\xb6;En\r\n"}});
        Archive.OpenFile(Path("kb.zlb"));
    }

    // Builds the whole archive in memory and then writes it in one go into the test's own folder.
    // Truncate lets a name be written again without leftovers of a longer earlier file.
    void Write(const char* name, const std::vector<std::pair<std::string, std::string>>& members) {
        std::vector<zlbwrite::Member> list;
        for (const auto& [member, data] : members) {
            zlbwrite::Member m;
            m.Name = member;
            m.Data = data;
            list.push_back(m);
        }
        const std::string bytes = zlbwrite::WriteArchive(list);
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes.data(), qint64(bytes.size()));
    }
    QString Path(const char* name) const { return Dir.filePath(QString::fromLatin1(name)); }

    // Every pixel: tinted exactly where `tinted` says, white elsewhere.
    static void ExpectTint(const QImage& img, const std::function<bool(int, int)>& tinted) {
        // The size comes first because the loops run over the picture's own size: an empty picture
        // would pass them without one comparison. The function must return void for the ASSERT
        // forms to compile.
        ASSERT_EQ(img.size(), QSize(20, 10));
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                ASSERT_EQ(img.pixel(x, y), tinted(x, y) ? TintedWhite : White) << x << "," << y;
    }

    // Declared before the archive, so it is destroyed after it: the archive object is gone by the
    // time the folder with its file is removed.
    QTemporaryDir Dir;
    TZLBArchive Archive;
};

TEST_F(KeyboardArchiveTest, LoadsPictureKeysAndCharactersAndSizesItself) {
    TKeyboard kb;
    // A size unlike the picture's, so that the 20 x 10 below can only come from loading the
    // layout.
    kb.resize(638, 210);
    kb.LoadLayout(Archive, "kb.bmp", "kb_keys.txt", "kb_chars.txt");
    EXPECT_EQ(kb.size(), QSize(20, 10));
    EXPECT_EQ(kb.sizeHint(), QSize(20, 10));
    ASSERT_EQ(kb.Layout().Keys.size(), 3u);
    ASSERT_EQ(kb.Layout().CharMap.size(), 4u);
    EXPECT_EQ(kb.Layout().CharMap[3].Key1, -1) << "the space names a key the file lacks";
    EXPECT_EQ(kb.Current(), nullptr);
    ExpectTint(kb.RenderedPicture(), [](int, int) { return false; });
}

TEST_F(KeyboardArchiveTest, CapitalTintsTheLetterAndShiftTogether) {
    TKeyboard kb;
    kb.LoadLayout(Archive, "kb.bmp", "kb_keys.txt", "kb_chars.txt");
    kb.Highlight('A');
    ASSERT_NE(kb.Current(), nullptr);
    EXPECT_EQ(kb.Current()->Char, 'A');
    // 'A' maps to "Aa" and "Sh", so both rectangles must be tinted and the pixels between them
    // must not.
    ExpectTint(kb.RenderedPicture(),
               [](int x, int y) { return (x <= 2 && y <= 1) || (x >= 10 && x <= 13 && y >= 8 && y <= 9); });
}

TEST_F(KeyboardArchiveTest, EndOfLineMarkerTintsBothPartsOfEnter) {
    TKeyboard kb;
    kb.LoadLayout(Archive, "kb.bmp", "kb_keys.txt", "kb_chars.txt");
    kb.Highlight(182);
    // (15,0)-(17,2) and (17,3)-(19,5); the blends do not stack where the parts touch.
    ExpectTint(kb.RenderedPicture(), [](int x, int y) {
        return (x >= 15 && x <= 17 && y <= 2) || (x >= 17 && x <= 19 && y >= 3 && y <= 5);
    });
}

TEST_F(KeyboardArchiveTest, RepeatedAndUnknownCharactersKeepTheTint) {
    TKeyboard kb;
    kb.LoadLayout(Archive, "kb.bmp", "kb_keys.txt", "kb_chars.txt");
    kb.Highlight('a');
    const QImage once = kb.RenderedPicture();
    kb.Highlight('a');
    EXPECT_EQ(kb.RenderedPicture(), once) << "a second highlight must not darken the key again";
    // The two kinds of unknown differ. 'z' has no map entry, so Highlight leaves the current
    // character and its tint alone. The space further down has an entry whose key index is -1, so
    // it becomes current and the old tint goes.
    kb.Highlight('z');
    ASSERT_NE(kb.Current(), nullptr);
    EXPECT_EQ(kb.Current()->Char, 'a');
    EXPECT_EQ(kb.RenderedPicture(), once);
    kb.Highlight(' '); // in the map, but its key is unknown: nothing tinted
    ASSERT_NE(kb.Current(), nullptr);
    EXPECT_EQ(kb.Current()->Char, ' ');
    ExpectTint(kb.RenderedPicture(), [](int, int) { return false; });
}

TEST_F(KeyboardArchiveTest, ThePaintedWidgetShowsTheTintedPicture) {
    TKeyboard kb;
    kb.LoadLayout(Archive, "kb.bmp", "kb_keys.txt", "kb_chars.txt");
    kb.Highlight('A');
    // grab() paints the widget through its own paint code into a pixmap. The conversion is needed
    // because QImage equality compares the formats as well as the pixels.
    const QImage shown = kb.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown, kb.RenderedPicture());
}

TEST_F(KeyboardArchiveTest, AHighlightChangeRepaintsOnlyTheKeysItChanges) {
    // The keyboard on a window of its own, painted on the (offscreen) screen; what the screen shows
    // after each change must be the tinted picture, and only the keys that changed are painted.
    QWidget window;
    // Larger than the keyboard, so the window has an area of its own and its paint events can be
    // told from the keyboard's.
    window.resize(40, 30);
    TKeyboard kb(&window);
    kb.LoadLayout(Archive, "kb.bmp", "kb_keys.txt", "kb_chars.txt");
    // Adds up the regions of the paint events sent to the watched widget. Returning false passes
    // the event on; with true the widget would not paint and the screen would keep its old
    // content.
    struct TPaints : QObject {
        QRegion Painted;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint)
                Painted += static_cast<QPaintEvent*>(e)->region();
            return false;
        }
    } paints, under; // the keyboard's, and its window's (what lies under the keyboard)
    kb.installEventFilter(&paints);
    window.installEventFilter(&under);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Highlight only schedules a repaint, so the pending events must run before the screen is
    // grabbed. The grab shows the whole window, and the keyboard is cut out of it by its geometry.
    auto shown = [&] {
        QCoreApplication::processEvents();
        return window.screen()
            ->grabWindow(window.winId())
            .toImage()
            .copy(kb.geometry())
            .convertToFormat(QImage::Format_RGB32);
    };
    // Gets the first full paint out of the way; left pending, it would be counted in the first
    // step and look like a repaint of the whole keyboard.
    shown();
    // QRegion takes a width and a height while the key edges are inclusive, so each is one larger
    // than in the key file: "Aa;0;0;2;1" becomes 3 x 2 and "Sh;10;8;3;1" becomes 4 x 2.
    const QRegion letter(0, 0, 3, 2), shift(10, 8, 4, 2), enter = QRegion(15, 0, 3, 3) + QRegion(17, 3, 3, 3);
    // Each step starts from the tint the one before it left, so the order of the rows matters.
    // Going from 'A' to 182 clears the letter and Shift and adds Enter, so the three regions are
    // repainted; going back to 'a' repaints Enter and the letter only.
    const struct {
        unsigned char Char;
        QRegion Changed; // what the change from the case before repaints
    } steps[] = {
        {'a', letter},
        {'A', shift}, // the letter stays tinted: only Shift is new
        {182, letter + shift + enter},
        {'a', enter + letter},
        {'a', QRegion()}, // the same keys again: nothing to paint
        {'z', QRegion()}, // not in the map: the tint stays
    };
    for (const auto& step : steps) {
        paints.Painted = under.Painted = QRegion();
        kb.Highlight(step.Char);
        const QImage screen = shown();
        // Qt repaints the window beneath a child that does not declare itself opaque, so an empty
        // region here shows that the keyboard covers its own area.
        EXPECT_EQ(under.Painted, QRegion()) << "the window under the keys painted, char " << int(step.Char);
        // Together with the next check this tests that the two regions are equal, split in two so
        // that a failure says whether too much or too little was painted.
        EXPECT_EQ(paints.Painted - step.Changed, QRegion())
            << "painted beyond the changed keys, char " << int(step.Char);
        EXPECT_EQ(step.Changed - paints.Painted, QRegion())
            << "a changed key not painted, char " << int(step.Char);
        EXPECT_EQ(screen, kb.RenderedPicture()) << "char " << int(step.Char);
    }
    // The last picture: the letter tinted, every pixel around it untouched.
    ExpectTint(shown(), [](int x, int y) { return x <= 2 && y <= 1; });
    // Loading the layout again highlights nothing: the plain picture.
    kb.LoadLayout(Archive, "kb.bmp", "kb_keys.txt", "kb_chars.txt");
    EXPECT_EQ(shown(), kb.Picture());
}

TEST(BlendRect, OnAPictureOfRatio2EveryProgramPixelIsTwoByTwo) {
    QImage img(12, 8, QImage::Format_RGB32);
    // BlendRect learns the scale from the picture itself, so the ratio has to be set before the
    // call. 12 x 8 device pixels are then 6 x 4 program pixels.
    img.setDevicePixelRatio(2.0);
    img.fill(White);
    BlendRect(img, TKeyRect{2, 1, 3, 2}, 0x80000080); // program pixels 2..3 x 1..2
    BlendRect(img, TKeyRect{5, 3, 9, 9}, 0x80000080); // clipped at the picture's edge (6 x 4)
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x) {
            // Program columns 2 to 3 become device columns 4 to 7, and rows 1 to 2 become 2 to 5.
            // The second rectangle is cut to the single program pixel (5, 3), which is device
            // columns 10 to 11 and rows 6 to 7.
            const bool tinted = (x >= 4 && x <= 7 && y >= 2 && y <= 5) || (x >= 10 && y >= 6);
            ASSERT_EQ(img.pixel(x, y), tinted ? TintedWhite : White) << x << "," << y;
        }
}

// At a device pixel ratio of 2 (the keyboard_tests_2x run) the keyboard shows the 2x picture at
// the same size, and the tint of a key covers exactly its device pixels, also when only the
// changed keys are painted again.
TEST_F(KeyboardArchiveTest, HiDpiTintLandsOnTheKeysDevicePixels) {
    if (PictureRatio() < 2)
        GTEST_SKIP() << "needs a device pixel ratio of 2 (run as keyboard_tests_2x)";
    QWidget window;
    window.resize(40, 30);
    TKeyboard kb(&window);
    kb.LoadLayout(Archive, "kb.bmp", "kb_keys.txt", "kb_chars.txt");
    EXPECT_EQ(kb.size(), QSize(20, 10));
    EXPECT_EQ(kb.Picture().size(), QSize(40, 20));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto shown = [&] {
        QCoreApplication::processEvents();
        const QImage all = window.screen()->grabWindow(window.winId()).toImage();
        // The grabbed image is in device pixels but the geometry is in program pixels, so both
        // position and size are doubled before the cut.
        return all.copy(QRect(kb.geometry().topLeft() * 2, kb.geometry().size() * 2))
            .convertToFormat(QImage::Format_RGB32);
    };
    shown();
    kb.Highlight('a');
    // Paints the letter on its own first. Without this step both changes would reach the screen in
    // one paint, and the partial repaint of Shift would go untested.
    shown();
    kb.Highlight('A'); // only Shift is painted again
    const QImage screen = shown();
    ASSERT_EQ(screen.size(), QSize(40, 20));
    QImage rendered = kb.RenderedPicture();
    rendered.setDevicePixelRatio(1.0);
    EXPECT_EQ(screen, rendered);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            const int px = x / 2, py = y / 2; // the program pixel under device pixel (x, y)
            const bool tinted = (px <= 2 && py <= 1) || (px >= 10 && px <= 13 && py >= 8 && py <= 9);
            ASSERT_EQ(screen.pixel(x, y), tinted ? TintedWhite : White) << x << "," << y;
        }
}

TEST(KeyboardTint, PaintedTintMatchesTheBlendOnEveryLevel) {
    // The painter's source-over tint against the exact blend: at most one level apart on every
    // value a channel can have, so the keyboard looks as it did when the blend was done by hand.
    QImage picture(256, 3, QImage::Format_RGB32);
    // The first row alone gives each channel the values 0 to 255. The other two mix different
    // values in one pixel, which would show one channel leaking into another.
    for (int x = 0; x < 256; ++x) {
        picture.setPixel(x, 0, qRgb(x, x, x));
        picture.setPixel(x, 1, qRgb(x, 255 - x, x / 2));
        picture.setPixel(x, 2, qRgb(255 - x, x / 3, 255 - x));
    }
    QImage blended = picture;
    // The inclusive edges 255 and 2 cover the same area as the painter's rectangle of 256 x 3
    // below.
    BlendRect(blended, TKeyRect{0, 0, 255, 2}, 0x80000080);
    QImage painted = picture;
    {
        // The enclosing block ends the painter before the image is read, so the drawing is
        // complete and the image is no longer in use as a paint device.
        QPainter p(&painted);
        p.fillRect(QRect(0, 0, 256, 3), QColor::fromRgba(0x80000080));
    }
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 256; ++x) {
            const QRgb a = blended.pixel(x, y), b = painted.pixel(x, y);
            ASSERT_LE(std::abs(qRed(a) - qRed(b)), 1) << x << "," << y;
            ASSERT_LE(std::abs(qGreen(a) - qGreen(b)), 1) << x << "," << y;
            ASSERT_LE(std::abs(qBlue(a) - qBlue(b)), 1) << x << "," << y;
        }
}

TEST_F(KeyboardArchiveTest, MissingMembersLeaveTheirPartEmpty) {
    TKeyboard kb;
    kb.resize(100, 100);
    kb.LoadLayout(Archive, "none.bmp", "kb_keys.txt", "kb_chars.txt");
    EXPECT_TRUE(kb.Picture().isNull());
    // Without a picture the control shrinks to nothing, but the keys are still read: a missing
    // member empties its own part only. Highlight must then cope with a null picture.
    EXPECT_EQ(kb.size(), QSize(0, 0));
    EXPECT_EQ(kb.Layout().Keys.size(), 3u);
    kb.Highlight('A');
    EXPECT_TRUE(kb.RenderedPicture().isNull());

    kb.LoadLayout(Archive, "kb.bmp", "none.txt", "kb_chars.txt");
    EXPECT_EQ(kb.Current(), nullptr) << "loading drops the old highlight";
    EXPECT_TRUE(kb.Layout().Keys.empty());
    // The characters keep their entries though no key name can be resolved, so 'A' can be
    // highlighted but has nothing to tint.
    ASSERT_EQ(kb.Layout().CharMap.size(), 4u);
    kb.Highlight('A');
    ExpectTint(kb.RenderedPicture(), [](int, int) { return false; });

    kb.LoadLayout(Archive, "kb.bmp", "kb_keys.txt", "none.txt");
    EXPECT_TRUE(kb.Layout().CharMap.empty());
    kb.Highlight('A');
    // With an empty map no character can become current, unlike the case above, where the entry
    // exists without keys.
    EXPECT_EQ(kb.Current(), nullptr);

    // A member that is no picture at all shows nothing either.
    kb.LoadLayout(Archive, "kb_keys.txt", "kb_keys.txt", "kb_chars.txt");
    EXPECT_TRUE(kb.Picture().isNull());
}

TEST_F(KeyboardArchiveTest, ABadCoordinateStopsTheLoadAtThatLine) {
    TKeyboard kb;
    kb.LoadLayout(Archive, "kb.bmp", "kb_keys.txt", "kb_chars.txt");
    kb.Highlight('A');
    // The parts load in the order picture, keys, characters, and what was read before the failure
    // stays. The picture is therefore there, "Aa" is the one key kept, and the characters of the
    // earlier layout are gone rather than paired with the wrong keys.
    EXPECT_THROW(kb.LoadLayout(Archive, "kb.bmp", "bad_keys.txt", "kb_chars.txt"), EKeyboardError);
    EXPECT_EQ(kb.size(), QSize(20, 10));
    ASSERT_EQ(kb.Layout().Keys.size(), 1u);
    EXPECT_TRUE(kb.Layout().CharMap.empty());
    EXPECT_EQ(kb.Current(), nullptr);
}

// The layout model alone, as the heat map and the options preview use it, and the control drawing
// a model loaded elsewhere.
TEST_F(KeyboardArchiveTest, TheLayoutModelLoadsWithoutTheControlWhichShowsIt) {
    TKeyboardLayout layout;
    layout.Load(Archive, "kb.bmp", "kb_keys.txt", "kb_chars.txt");
    EXPECT_EQ(layout.Picture.size(), QSize(20, 10));
    ASSERT_EQ(layout.Keys.size(), 3u);
    ASSERT_EQ(layout.CharMap.size(), 4u);
    // A table with one slot for each byte value, holding the index of the character's first key or
    // -1. 182 gives 2 because "En" is the third key. A byte missing from the map and a byte with
    // an unknown key look the same here.
    const std::vector<int> first = layout.FirstKeys();
    ASSERT_EQ(first.size(), 256u);
    EXPECT_EQ(first['a'], 0);
    EXPECT_EQ(first['A'], 0) << "the letter's key, not Shift";
    EXPECT_EQ(first[182], 2);
    EXPECT_EQ(first[' '], -1) << "a key the file lacks";
    EXPECT_EQ(first['z'], -1);

    TKeyboardLayout damaged;
    EXPECT_THROW(damaged.Load(Archive, "kb.bmp", "bad_keys.txt", "kb_chars.txt"), EKeyboardError);
    EXPECT_FALSE(damaged.Picture.isNull());
    EXPECT_EQ(damaged.Keys.size(), 1u);
    EXPECT_TRUE(damaged.CharMap.empty());

    TKeyboard kb;
    kb.resize(100, 100);
    kb.SetLayout(layout);
    EXPECT_EQ(kb.size(), QSize(20, 10));
    kb.Highlight('A');
    ExpectTint(kb.RenderedPicture(),
               [](int x, int y) { return (x <= 2 && y <= 1) || (x >= 10 && x <= 13 && y >= 8 && y <= 9); });
    // An empty layout is accepted and clears the control, so the old picture cannot linger.
    kb.SetLayout(TKeyboardLayout{});
    EXPECT_EQ(kb.Current(), nullptr) << "a new layout drops the old highlight";
    EXPECT_TRUE(kb.RenderedPicture().isNull());
}

TEST_F(KeyboardArchiveTest, AFiveByteCharacterLineEndsTheMap) {
    TKeyboard kb;
    kb.LoadLayout(Archive, "kb.bmp", "kb_keys.txt", "short_chars.txt");
    ASSERT_EQ(kb.Layout().CharMap.size(), 1u);
    kb.Highlight('a');
    // 182 stood after the line that ended the map, so it is unknown and the earlier highlight of
    // 'a' remains.
    kb.Highlight(182);
    ASSERT_NE(kb.Current(), nullptr);
    EXPECT_EQ(kb.Current()->Char, 'a') << "characters after the short line have no keys";
}

// ---------------------------------------------------------------------------------------------
// Layout list

TEST_F(KeyboardArchiveTest, LayoutListReadsOneLayoutALine) {
    // The fields are the name, the plain picture, the coloured picture, the key file and the
    // character file. Fields left out read as empty strings, and the blank line still takes an
    // index, so the fourth line is item 3. The pictures and files are copied from the fixture's
    // archive to make item 0 loadable.
    Write("keyboards.zlb", {{"keyboards.txt", "Mini;kb.bmp;kb.bmp;kb_keys.txt;kb_chars.txt\r\n"
                                              "Only a name\r\n"
                                              "\r\n"
                                              "Pol\xb9;p.bmp;c.bmp\r\n"},
                            {"kb.bmp", Archive.Extract("kb.bmp")},
                            {"kb_keys.txt", Archive.Extract("kb_keys.txt")},
                            {"kb_chars.txt", Archive.Extract("kb_chars.txt")}});
    TKeybList list(Path("keyboards.zlb"));
    EXPECT_TRUE(list.OpenError().empty());
    ASSERT_EQ(list.Count(), 4) << "every line is a layout, unchecked";
    EXPECT_EQ(list.Items[0].Name, "Mini");
    EXPECT_EQ(list.Items[0].PlainPicture, "kb.bmp");
    EXPECT_EQ(list.Items[0].ColourPicture, "kb.bmp");
    EXPECT_EQ(list.Items[0].KeyFile, "kb_keys.txt");
    EXPECT_EQ(list.Items[0].CharFile, "kb_chars.txt");
    EXPECT_EQ(list.Items[1].Name, "Only a name");
    EXPECT_EQ(list.Items[1].PlainPicture, "");
    EXPECT_EQ(list.Items[1].CharFile, "");
    EXPECT_EQ(list.Items[2].Name, "");
    EXPECT_EQ(list.Items[3].ColourPicture, "c.bmp");
    EXPECT_EQ(list.Items[3].KeyFile, "");
    // The list keeps the name as code page 1250 bytes, and Names() converts it: the byte b9
    // becomes ą.
    EXPECT_EQ(list.Names().value(3), QStringLiteral("Polą"));

    TKeyboardLayout model;
    EXPECT_TRUE(list.Load(model, 0, false));
    EXPECT_EQ(model.Keys.size(), 3u);
    // With four layouts the indexes run from 0 to 3, so 4 is the first one outside.
    EXPECT_FALSE(list.Load(model, 4, false));

    TKeyboard kb;
    EXPECT_TRUE(LoadKeyboard(list, kb, 0, true));
    EXPECT_EQ(kb.Layout().Keys.size(), 3u);
    // The control still holds layout 0 from the load above, and a refused index must leave it that
    // way rather than empty it.
    for (int bad : {-1, 4, 100}) {
        EXPECT_FALSE(LoadKeyboard(list, kb, bad, false)) << bad;
        EXPECT_EQ(kb.Layout().Keys.size(), 3u) << "an index outside the list loads nothing";
    }
}

TEST_F(KeyboardArchiveTest, LayoutListWithoutItsMemberOrArchiveIsEmpty) {
    // An archive that opens but has no list is no error, just an empty list. Only an archive that
    // cannot be opened fills OpenError, so the message tells the two cases apart.
    Write("keyboards.zlb", {{"other.txt", "x"}});
    TKeybList noMember(Path("keyboards.zlb"));
    EXPECT_TRUE(noMember.OpenError().empty());
    EXPECT_EQ(noMember.Count(), 0);

    TKeybList noArchive(Path("missing.zlb"));
    EXPECT_FALSE(noArchive.OpenError().empty());
    EXPECT_EQ(noArchive.Count(), 0);
    EXPECT_TRUE(noArchive.Names().isEmpty());
    TKeyboard kb;
    EXPECT_FALSE(LoadKeyboard(noArchive, kb, 0, false));
}

// ---------------------------------------------------------------------------------------------
// The layouts the program ships

namespace {

// The folder comes from the environment of the test run. A wrong or unset variable shows up as the
// open error that SetUp checks.
QString ShippedArchive() {
    return QString::fromLocal8Bit(qgetenv("TYPORIA_PROGRAM_DIR")) + "/keyboards.zlb";
}

// The result is dereferenced unchecked, so only characters that code page 1250 has may be passed;
// U'¶' gives 182.
unsigned char Byte(char32_t ch) {
    return *cp1250::FromUnicode(ch);
}

} // namespace

class ShippedLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        List = std::make_unique<TKeybList>(ShippedArchive());
        ASSERT_TRUE(List->OpenError().empty()) << List->OpenError();
        ASSERT_GE(List->Count(), 2);
    }
    // Looks a layout up by its key file rather than its display name. It returns -1 when there is
    // none, so callers assert the result before they load.
    int LayoutIndex(const char* keyFile) const {
        for (int i = 0; i < List->Count(); ++i)
            if (List->Items[size_t(i)].KeyFile == keyFile)
                return i;
        return -1;
    }
    // A character and the one or two keys it tints ("" for no second key).
    struct TKeysCase {
        char32_t ch;
        const char* key1;
        const char* key2;
    };
    // Takes the array by reference so that its length is deduced and a test can add rows without
    // giving a count. The code point is printed in hex because many of these characters are hard
    // to tell apart in a log.
    template <size_t N> static void ExpectKeys(const TKeyboard& kb, const TKeysCase (&cases)[N]) {
        for (const TKeysCase& c : cases) {
            const auto keys = KeysOf(kb, Byte(c.ch));
            EXPECT_EQ(keys.first, c.key1) << "U+" << std::hex << unsigned(c.ch);
            EXPECT_EQ(keys.second, c.key2) << "U+" << std::hex << unsigned(c.ch);
        }
    }
    // The names of the keys that `ch` tints ("" for none).
    static std::pair<std::string, std::string> KeysOf(const TKeyboard& kb, unsigned char ch) {
        for (const TCharDef& def : kb.Layout().CharMap)
            if (def.Char == ch) {
                auto name = [&kb](int i) {
                    return i < 0 ? std::string() : kb.Layout().Keys[size_t(i)].KeyName;
                };
                return {name(def.Key1), name(def.Key2)};
            }
        // "?" means the character has no entry at all, while an empty string means an entry
        // without that key. The US layout test needs the difference to show that a letter is
        // really absent.
        return {"?", "?"};
    }
    std::unique_ptr<TKeybList> List;
};

TEST_F(ShippedLayoutTest, PolishProgrammerKeys) {
    const int pl = LayoutIndex("pl_prog_keys.txt");
    ASSERT_EQ(pl, 0) << "the Polish layout comes first (the default of \"Keyboard\")";
    TKeyboard kb;
    ASSERT_TRUE(LoadKeyboard(*List, kb, pl, false));
    // The Shift is the one for the other hand: 'a' on "C1" takes "RS" for its capital, and 'j' on
    // "C7" takes "LS". The AltGr capitals split the same way, "GR" for Ą and "GL" for Ó.
    const TKeysCase cases[] = {
        {U'a', "C1", ""},
        {U'A', "C1", "RS"},
        {U'j', "C7", ""},
        {U'J', "C7", "LS"},
        {U'ą', "C1", "RA"},
        {U'Ą', "C1", "GR"},
        {U'ó', "D9", "RA"},
        {U'Ó', "D9", "GL"},
        {U'ł', "C9", "RA"},
        {U'Ł', "C9", "GL"},
        {U'ż', "B1", "RA"},
        {U'Ż', "B1", "GR"},
        {U'ź', "B2", "RA"},
        {U'ń', "B6", "RA"},
        {U'ć', "B3", "RA"},
        {U'ę', "D3", "RA"},
        {U'ś', "C2", "RA"},
        {U'€', "D7", "RA"},
        {U'1', "E1", ""},
        {U'!', "E1", "RS"},
        {U'?', "BA", "LS"},
        {U';', "CA", ""},
        {U' ', "Sp", ""},
        {U'¶', "En", ""},
        // The typographic marks the desktop's Polish layout gives with AltGr.
        {U'„', "B4", "RA"},
        {U'”', "B5", "RA"},
        {U'“', "B5", "GR"},
        {U'‘', "B4", "GR"},
        {U'’', "C6", "RA"},
        {U'–', "EB", "RA"},
        {U'—', "EB", "GL"},
        {U'…', "C8", "RA"},
    };
    ExpectKeys(kb, cases);
    EXPECT_EQ(Byte(U'¶'), 182);

    // AltGr with Shift is one key-file entry made of the AltGr key and the Shift key.
    const TKeyDef& gr = kb.Layout().Keys[size_t(KeyIndex(kb.Layout().Keys, "GR"))];
    const TKeyDef& ra = kb.Layout().Keys[size_t(KeyIndex(kb.Layout().Keys, "RA"))];
    const TKeyDef& rs = kb.Layout().Keys[size_t(KeyIndex(kb.Layout().Keys, "RS"))];
    // A character has room for two keys only, but Ą needs three: the letter, AltGr and Shift. The
    // key file solves this with one entry of two rectangles, which must match those of the
    // separate keys exactly or the tint would miss them.
    ASSERT_EQ(gr.RectCount, 2);
    EXPECT_EQ(gr.Rects[0], ra.Rects[0]);
    EXPECT_EQ(gr.Rects[1], rs.Rects[0]);

    // Ą tints the A key, AltGr and the right Shift at once.
    kb.Highlight(Byte(U'Ą'));
    const QImage shown = kb.RenderedPicture();
    for (const char* name : {"C1", "RA", "RS"}) {
        const TKeyRect& r = kb.Layout().Keys[size_t(KeyIndex(kb.Layout().Keys, name))].Rects[0];
        const QPoint mid((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        EXPECT_NE(shown.pixel(mid), kb.Picture().pixel(mid)) << name;
        // A point near the key's left edge must have lost red, since the tint has none. This tells
        // a tint from some other change of the pixel.
        EXPECT_LT(qRed(shown.pixel(r.Left, r.Top + 8)), qRed(kb.Picture().pixel(r.Left, r.Top + 8))) << name;
    }
    const TKeyRect& ls = kb.Layout().Keys[size_t(KeyIndex(kb.Layout().Keys, "LS"))].Rects[0];
    // The left Shift must keep its colour, which shows that the combined entry brought in the
    // right one only.
    EXPECT_EQ(shown.pixel(ls.Left + 5, ls.Top + 5), kb.Picture().pixel(ls.Left + 5, ls.Top + 5));
}

TEST_F(ShippedLayoutTest, UsLayoutHasNoPolishLetters) {
    const int us = LayoutIndex("us_keys.txt");
    ASSERT_GE(us, 0);
    TKeyboard kb;
    ASSERT_TRUE(LoadKeyboard(*List, kb, us, true));
    EXPECT_EQ(KeysOf(kb, 'Q'), (std::pair<std::string, std::string>{"D1", "RS"}));
    EXPECT_EQ(KeysOf(kb, 182), (std::pair<std::string, std::string>{"En", ""}));
    EXPECT_EQ(KeysOf(kb, Byte(U'ą')).first, "?");
}

// The typist's layout: QWERTZ, every Polish letter on a key of its own (the second one of a key on
// Shift), their capitals with Caps Lock, and Caps Lock with Shift as one two-part entry.
TEST_F(ShippedLayoutTest, PolishTypistKeys) {
    const int pl = LayoutIndex("pl_typist_keys.txt");
    ASSERT_EQ(pl, 2);
    EXPECT_EQ(List->Items[size_t(pl)].Name, "Polski (maszynistki)");
    TKeyboard kb;
    ASSERT_TRUE(LoadKeyboard(*List, kb, pl, true));
    // One key can give four characters: "DB" alone is ż, with "LS" ń, with "Cl" Ż and with "KL" Ń.
    const TKeysCase cases[] = {
        {U'z', "D6", ""},   {U'Z', "D6", "LS"}, {U'y', "B1", ""},   {U'Y', "B1", "RS"}, {U'ż', "DB", ""},
        {U'ń', "DB", "LS"}, {U'Ż', "DB", "Cl"}, {U'Ń', "DB", "KL"}, {U'ś', "DC", ""},   {U'ć', "DC", "LS"},
        {U'ł', "CA", ""},   {U'Ł', "CA", "LS"}, {U'ą', "CB", ""},   {U'ę', "CB", "LS"}, {U'Ę', "CB", "KL"},
        {U'ó', "DD", ""},   {U'ź', "DD", "LS"}, {U'Ó', "DD", "Cl"}, {U'-', "BA", ""},   {U'?', "EB", "LS"},
        {U'"', "E2", "RS"}, {U';', "B8", "LS"}, {U'@', "B4", "RA"}, {U'\t', "Tb", ""},  {U'¶', "En", ""},
    };
    ExpectKeys(kb, cases);
    const TKeyDef& kl = kb.Layout().Keys[size_t(KeyIndex(kb.Layout().Keys, "KL"))];
    ASSERT_EQ(kl.RectCount, 2);
    EXPECT_EQ(kl.Rects[0], kb.Layout().Keys[size_t(KeyIndex(kb.Layout().Keys, "Cl"))].Rects[0]);
    EXPECT_EQ(kl.Rects[1], kb.Layout().Keys[size_t(KeyIndex(kb.Layout().Keys, "LS"))].Rects[0]);
}

// Both pictures and the key file of every layout agree, and every map line names real keys.
TEST_F(ShippedLayoutTest, EveryLayoutIsComplete) {
    for (int i = 0; i < List->Count(); ++i) {
        SCOPED_TRACE(List->Items[size_t(i)].Name);
        TKeyboard plain, coloured;
        ASSERT_TRUE(LoadKeyboard(*List, plain, i, false));
        ASSERT_TRUE(LoadKeyboard(*List, coloured, i, true));
        ASSERT_FALSE(plain.Picture().isNull());
        // The two pictures share one key file, so its coordinates fit both only if the sizes are
        // equal.
        EXPECT_EQ(plain.Picture().size(), coloured.Picture().size());
        EXPECT_LE(plain.width(), 638) << "fits the lesson window's keyboard area";
        EXPECT_LE(plain.height(), 210);
        EXPECT_NE(plain.Picture(), coloured.Picture());

        const QRect bounds(QPoint(0, 0), plain.Picture().size());
        for (const TKeyDef& key : plain.Layout().Keys) {
            ASSERT_GE(key.RectCount, 1) << key.KeyName;
            for (int r = 0; r < key.RectCount; ++r) {
                const TKeyRect& k = key.Rects[size_t(r)];
                // A QRect made from two points includes both, as the key edges do, so no pixel has
                // to be added or taken off.
                EXPECT_TRUE(bounds.contains(QRect(QPoint(k.Left, k.Top), QPoint(k.Right, k.Bottom))))
                    << key.KeyName;
                // The rectangle is a keycap of the picture: light, not the dark case around it.
                EXPECT_GT(qGray(plain.Picture().pixel(k.Left + 3, (k.Top + k.Bottom) / 2)), 150)
                    << key.KeyName;
                // Two pixels past the right edge must already be dark. With the light pixel
                // inside, this catches a rectangle that is too narrow or shifted against the drawn
                // key.
                EXPECT_LT(qGray(plain.Picture().pixel(k.Right + 2, (k.Top + k.Bottom) / 2)), 150)
                    << key.KeyName;
            }
        }
        std::set<unsigned char> seen;
        for (const TCharDef& def : plain.Layout().CharMap) {
            // insert() reports false for a value already present, so a character listed twice is
            // caught; lookups that take the first entry would hide the second.
            EXPECT_TRUE(seen.insert(def.Char).second) << "twice: " << int(def.Char);
            EXPECT_GE(def.Key1, 0) << int(def.Char);
        }
        // The range is printable ASCII, from the space at 32 to the tilde at 126. 182, checked
        // after it, is the mark for the end of a line.
        for (int ch = 32; ch < 127; ++ch)
            EXPECT_TRUE(seen.count(static_cast<unsigned char>(ch))) << "no key for '" << char(ch) << "'";
        EXPECT_TRUE(seen.count(182));
        // A tab in an exercise lights the Tab key.
        EXPECT_EQ(KeysOf(plain, '\t'), (std::pair<std::string, std::string>{"Tb", ""}));
    }
}

TYPORIA_FUZZ_ENTRY(KeysFuzzInput);
TYPORIA_FUZZ_ENTRY(CharsFuzzInput);

TEST(KeyboardFiles, InputsKeptFromFuzzingKeepTheReadersRules) {
    // Each folder of inputs goes with the entry for its own format. The paths are macros that the
    // build has to define as string literals, as QStringLiteral accepts nothing else.
    ReplayFuzzCorpus(QStringLiteral(TYPORIA_FUZZ_CORPUS_KEYS), KeysFuzzInput);
    ReplayFuzzCorpus(QStringLiteral(TYPORIA_FUZZ_CORPUS_CHARS), CharsFuzzInput);
}

TYPORIA_FUZZ_ENTRY(ReplayKeyboards);

// The inputs kept from fuzzing "keyboards.txt" (the shipped list, empty and extra fields, a
// character file whose name holds ";") keep the reader's rules.
TEST(KeybList, InputsKeptFromFuzzingKeepTheLineRule) {
    ReplayFuzzCorpus(QString::fromUtf8(TYPORIA_FUZZ_CORPUS_KEYBOARDS), ReplayKeyboards);
}

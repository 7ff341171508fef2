// The typing table's judging and text preparation, driven without a window.
#include "common/OptionKeys.h"
#include "common/OptionsReg.h"
#include "exercises/ExerciseFiles.h"
#include "lesson/TypingLogic.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utility>

using namespace typing;
using Report = std::pair<int, int>;

namespace {

// A logic over `lines` whose reports are recorded (the load notice included).
struct TRecorded {
    // Declared before Reports, but its callback is set in the constructor body, when both members
    // exist.
    TTypingLogic Logic;
    std::vector<Report> Reports;

    // The order matters: the callback is set before LoadLines, otherwise the load notice would be
    // lost and Reports would start with the first key. The row count is also in place before the
    // text arrives. The lambda captures this, so a copied TRecorded would go on reporting into the
    // original.
    explicit TRecorded(std::vector<std::string> lines, TTypingOptions options = {}, int visible = 4)
        : Logic(options) {
        Logic.OnKeyTyped = [this](unsigned char e, unsigned char c) { Reports.emplace_back(e, c); };
        Logic.SetVisibleLines(visible);
        Logic.LoadLines(std::move(lines));
    }
    // Sends each byte as one key press, so "\r" in a string stands for Enter and "\b" for
    // Backspace.
    void Type(const std::string& keys) {
        for (char k : keys)
            Logic.TypeKey(static_cast<unsigned char>(k));
    }
    // Needs at least one report, because back() on an empty vector is undefined. A non-empty text
    // meets this through its load notice.
    Report Last() const { return Reports.back(); }
};

// Sets just the two options that decide how a line ends; scrolling and Backspace keep their
// defaults.
TTypingOptions Mode(int endLineMode, bool waitForCorrect = false) {
    TTypingOptions o;
    o.EndLineMode = endLineMode;
    o.WaitForCorrect = waitForCorrect;
    return o;
}

// ASSERT_TRUE returns from this helper alone, so it must be void, and a failed open does not stop
// the calling test. The QFile closes on return, which flushes the bytes before the caller reads
// them back.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// Loading sends one report: the first expected character paired with 0, since no key has been
// typed yet.
TEST(TypingLogic, LoadNoticeCarriesFirstCharacter) {
    TRecorded t({"ab", "cd"});
    ASSERT_EQ(t.Reports.size(), 1u);
    EXPECT_EQ(t.Last(), Report('a', 0));
    EXPECT_EQ(t.Logic.NextChar(), 'a');
    // The length covers more than the 4 visible characters: 8 equals 2 + 2 plus two for each of
    // the two lines.
    EXPECT_EQ(t.Logic.TextLength(), 8);

    // With an empty first line the line end is expected at once, and under mode 2 that is a space,
    // not 13.
    TRecorded emptyFirst({"", "cd"}, Mode(2));
    EXPECT_EQ(emptyFirst.Last(), Report(' ', 0));
}

// Without text, keys are dropped before any counting. Even the Backspace leaves KeyCount at 0,
// whereas on a loaded text it would take the count to -1.
TEST(TypingLogic, EmptyTextHasNothingToType) {
    TRecorded t({});
    EXPECT_FALSE(t.Logic.HasText());
    EXPECT_TRUE(t.Reports.empty());
    EXPECT_FALSE(t.Logic.Prepare());
    t.Type("a\r\b");
    EXPECT_TRUE(t.Reports.empty());
    EXPECT_EQ(t.Logic.KeyCount(), 0);
    EXPECT_EQ(t.Logic.ErrorCount(), 0);
    EXPECT_FALSE(t.Logic.Finished());
}

// The key typed at the end of "ab" (of "ab", "cd") under each end-of-line mode.
TEST(TypingLogic, EndOfLineModes) {
    // One end-of-line key and the state it must leave behind; report is the pair of expected and
    // typed key.
    struct Case {
        int mode;
        bool wait;
        char key;
        Report report;
        std::string typed; // typed line 0 afterwards
        int errors;
        int line; // current line afterwards
    };
    const Case cases[] = {
        {1, false, '\r', {13, 13}, "ab", 0, 1},  {1, false, ' ', {13, ' '}, "ab ", 1, 1},
        {1, false, 'x', {13, 'x'}, "abx", 1, 1}, {1, true, ' ', {13, ' '}, "ab", 1, 0},
        {2, false, ' ', {' ', ' '}, "ab", 0, 1}, {2, false, '\r', {' ', 13}, "ab\r", 1, 1},
        {3, false, '\r', {13, 13}, "ab", 0, 1},  {3, false, ' ', {' ', ' '}, "ab", 0, 1},
        {3, false, 'x', {0, 'x'}, "abx", 1, 1},  {3, true, 'x', {0, 'x'}, "ab", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " wait " << c.wait << " key " << int(c.key));
        TRecorded t({"ab", "cd"}, Mode(c.mode, c.wait));
        t.Type("ab");
        // Mode 3 shows kEndOfLine as the next character although a space would be accepted too.
        EXPECT_EQ(t.Logic.NextChar(), c.mode == 2 ? ' ' : kEndOfLine);
        t.Type(std::string(1, c.key));
        EXPECT_EQ(t.Last(), c.report);
        EXPECT_EQ(t.Logic.TypedLines()[0], c.typed);
        EXPECT_EQ(t.Logic.ErrorCount(), c.errors);
        // Two letters plus the end key make 3, including the cases where the wrong key was held
        // back.
        EXPECT_EQ(t.Logic.KeyCount(), 3);
        EXPECT_EQ(t.Logic.CurrentLine(), c.line);
        EXPECT_EQ(t.Logic.NextChar(), c.line == 1 ? 'c' : (c.mode == 2 ? ' ' : kEndOfLine));
    }
}

// A held-back key is still reported and counted as both a key and an error; just the column and
// the typed line stay as they were.
TEST(TypingLogic, WaitForCorrectKeepsCursorUntilRightKey) {
    TRecorded t({"abc"}, Mode(1, true));
    t.Type("x");
    EXPECT_EQ(t.Last(), Report('a', 'x'));
    EXPECT_EQ(t.Logic.Column(), 0);
    EXPECT_EQ(t.Logic.TypedLines()[0], "");
    EXPECT_EQ(t.Logic.ErrorCount(), 1);
    EXPECT_EQ(t.Logic.KeyCount(), 1);
    t.Type("a");
    EXPECT_EQ(t.Last(), Report('a', 'a'));
    EXPECT_EQ(t.Logic.Column(), 1);
    EXPECT_EQ(t.Logic.TypedLines()[0], "a");
    EXPECT_EQ(t.Logic.NextChar(), 'b');
}

TEST(TypingLogic, WrongCharacterIsStoredAsTyped) {
    TRecorded t({"abc"});
    t.Type("axc");
    EXPECT_EQ(t.Logic.TypedLines()[0], "axc");
    EXPECT_EQ(t.Logic.ErrorCount(), 1);
    // Index 0 is the load notice and 1 is the right 'a', so the wrong 'x' is at 2.
    EXPECT_EQ(t.Reports[2], Report('b', 'x'));
}

// KeyCount is signed and Backspace subtracts one even with nothing to remove, so it can drop below
// zero. The report carries 0 as the expected key, since a Backspace is not judged.
TEST(TypingLogic, BackspaceAsFirstKeyOnlyCountsDown) {
    TRecorded t({"ab"});
    t.Type("\b");
    EXPECT_EQ(t.Last(), Report(0, 8));
    EXPECT_EQ(t.Logic.KeyCount(), -1);
    EXPECT_EQ(t.Logic.Column(), 0);
    EXPECT_EQ(t.Logic.CurrentLine(), 0);
}

TEST(TypingLogic, BackspaceRemovesLastCharacterWhenAllowed) {
    struct Case {
        bool useBackspace;
        std::string typed;
        int column;
        unsigned char next;
    };
    // After "ax\b" the allowed case drops the 'x' and expects 'b' again. With the option off "ax"
    // stays and 'c' comes next, yet KeyCount is 2 - 1 = 1 in both cases.
    for (const Case& c : {Case{true, "a", 1, 'b'}, Case{false, "ax", 2, 'c'}}) {
        TTypingOptions o;
        o.UseBackspace = c.useBackspace;
        TRecorded t({"abc"}, o);
        t.Type("ax\b");
        EXPECT_EQ(t.Logic.TypedLines()[0], c.typed);
        EXPECT_EQ(t.Logic.Column(), c.column);
        EXPECT_EQ(t.Logic.NextChar(), c.next);
        EXPECT_EQ(t.Logic.KeyCount(), 1);
        EXPECT_EQ(t.Logic.ErrorCount(), 1); // the error stays counted
        EXPECT_EQ(t.Last(), Report(0, 8));
    }
}

// Going back over a line end works with UseBackspace on or off, unlike removing a character within
// a line.
TEST(TypingLogic, BackspaceAtLineStartGoesBackAndScrolls) {
    for (bool useBackspace : {true, false}) {
        TTypingOptions o;
        o.UseBackspace = useBackspace;
        o.ScrollStyle = 2;
        TRecorded t({"a", "b", "cc", "d", "e"}, o, 3);
        t.Type("a\rb\rc \r"); // line 2 ends with a wrong space, stored
        ASSERT_EQ(t.Logic.CurrentLine(), 3);
        ASSERT_EQ(t.Logic.TopLine(), 3);
        t.Type("\b");
        EXPECT_EQ(t.Logic.CurrentLine(), 2);
        EXPECT_EQ(t.Logic.TopLine(), 2);
        EXPECT_EQ(t.Logic.Column(), 2); // the typed "c " of that line
        EXPECT_EQ(t.Logic.TypedLines()[2], "c ");
        EXPECT_EQ(t.Logic.KeyCount(), 6);
        // The next key is that line's end-of-line key again.
        t.Type("\r");
        EXPECT_EQ(t.Last(), Report(13, 13));
        EXPECT_EQ(t.Logic.CurrentLine(), 3);
    }
}

// The last line's end key sends one report, (0, 0), in place of the usual (13, 13). After that
// keys are ignored, and a Backspace neither reopens the text nor lowers KeyCount.
TEST(TypingLogic, CompletingLastLineReportsOnlyCompletion) {
    TRecorded t({"a", "b"});
    t.Type("a\rb");
    const size_t before = t.Reports.size();
    t.Type("\r");
    ASSERT_EQ(t.Reports.size(), before + 1);
    EXPECT_EQ(t.Last(), Report(0, 0));
    EXPECT_TRUE(t.Logic.Finished());
    EXPECT_EQ(t.Logic.KeyCount(), 4);
    t.Type("x\b\r");
    EXPECT_EQ(t.Reports.size(), before + 1);
    EXPECT_EQ(t.Logic.KeyCount(), 4);
}

// Without WaitForCorrect a wrong key ends the last line too. The final report is still (0, 0), so
// the mistake has to be read from ErrorCount.
TEST(TypingLogic, CompletingWithWrongKeyCountsTheError) {
    TRecorded t({"a"});
    t.Type("ax");
    EXPECT_TRUE(t.Logic.Finished());
    EXPECT_EQ(t.Logic.ErrorCount(), 1);
    EXPECT_EQ(t.Last(), Report(0, 0));
}

TEST(TypingLogic, ScrollStylesWithFourRows) {
    struct Case {
        int style;
        int visible;
        int top;
    };
    // From line 3 to line 4 with 4 rows; a one-row view still follows the cursor.
    for (const Case& c : {Case{1, 4, 1}, Case{2, 4, 4}, Case{3, 4, 3}, Case{3, 1, 4}, Case{2, 1, 4}}) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " rows " << c.visible);
        TTypingOptions o;
        o.ScrollStyle = c.style;
        TRecorded t({"a", "b", "c", "d", "e", "f"}, o, c.visible);
        t.Type("a\rb\rc\rd\r");
        EXPECT_EQ(t.Logic.CurrentLine(), 4);
        EXPECT_EQ(t.Logic.TopLine(), c.top);
    }
}

// The page is not pulled back to fill the view: top is 4 with a single line left, rather than 1,
// which would show four lines.
TEST(TypingLogic, PageScrollNearTheEndKeepsCurrentLineVisible) {
    TTypingOptions o;
    o.ScrollStyle = 2;
    TRecorded t({"a", "b", "c", "d", "e"}, o, 4);
    t.Type("a\rb\rc\rd\r");
    EXPECT_EQ(t.Logic.CurrentLine(), 4);
    EXPECT_EQ(t.Logic.TopLine(), 4);
    t.Logic.SetVisibleLines(0); // a view shrunk to nothing still has one row
    EXPECT_EQ(t.Logic.VisibleLines(), 1);
    EXPECT_EQ(t.Logic.TopLine(), 4);
}

// An empty line is not skipped: it needs its own Enter, which is judged like any other line end.
TEST(TypingLogic, EmptyExpectedLineIsTypedByEndKeyAlone) {
    TRecorded t({"a", "", "b"});
    t.Type("a\r");
    EXPECT_EQ(t.Logic.NextChar(), kEndOfLine);
    t.Type("\r");
    EXPECT_EQ(t.Last(), Report(13, 13));
    EXPECT_EQ(t.Logic.CurrentLine(), 2);
    EXPECT_EQ(t.Logic.ErrorCount(), 0);
}

TEST(WrapLine, ExamplesCharacterForCharacter) {
    struct Case {
        const char* line;
        int width;
        std::vector<std::string> pieces;
    };
    // A piece keeps the space it was broken after. The width is a target, not a hard limit:
    // "abcdefghijklmnop " has 17 characters because there is no earlier break, and the tail " e,
    // f, g" has 8 at width 5. Inside quotes without breaks the cut is exact: "'abcdefghi" is 10
    // characters, counting the quote.
    const Case cases[] = {
        {"ala ma kota, psa i kanarka", 10, {"ala ma ", "kota, psa ", "i kanarka"}},
        {"abcdefghij, k", 10, {"abcdefghij, k"}},
        {"abcdefghijklmnop qr", 10, {"abcdefghijklmnop ", "qr"}},
        {"a, b, c, d, e, f, g", 5, {"a, b,", " c, d,", " e, f, g"}},
        {"short", 10, {"short"}},
        // An apostrophe without a partner is an ordinary character.
        {"I don't know what you mean", 10, {"I don't ", "know what ", "you mean"}},
        // A quoted stretch moves whole to the next piece when it fits there.
        {"he said 'yes sir' to me", 10, {"he said ", "'yes sir' ", "to me"}},
        // A quoted stretch longer than the width is cut at its own breaks.
        {"x 'aaa bbb ccc ddd eee' z", 10, {"x ", "'aaa bbb ", "ccc ddd ", "eee' z"}},
        // ... and hard at the width when it has none.
        {"'abcdefghijklmnopqrstu' z", 10, {"'abcdefghi", "jklmnopqrs", "tu' z"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(WrapLine(c.line, c.width), c.pieces);
    }
}

TEST(WrapLine, LongLinesKeepEveryCharacter) {
    std::string line;
    // Builds six-letter words separated by single spaces, so this stretch offers regular places to
    // break.
    for (int i = 0; i < 400; ++i)
        line += (i % 7 == 6) ? ' ' : static_cast<char>('a' + i % 26);
    // Two different quotes that never close, followed by 300 letters without a break, must neither
    // lose characters nor swallow the rest of the line.
    line += "\"unclosed quote and 'another one " + std::string(300, 'q');
    const auto pieces = WrapLine(line, 20);
    std::string joined;
    for (const auto& p : pieces)
        joined += p;
    EXPECT_EQ(joined, line);
    // A loose lower bound, since pieces may be longer than the width; it just proves that the line
    // was really split.
    EXPECT_GT(pieces.size(), 20u);
}

TEST(BuildExpectedLines, SkipsShortAndMarkerLinesAndTrimsSpaces) {
    // Length is tested before trimming: "" and "a" are dropped as shorter than two characters,
    // while "  " passes and is then trimmed to an empty line that has to be typed. Trailing tabs
    // survive the trimming because they are keys to type.
    const std::vector<std::string> source = {
        "#title=Home row", "",   "a", "asdf jkl;", "# any comment", "tabs stay\t\t",
        "spaces go   ",    "  ", "ab"};
    const std::vector<std::string> expected = {"asdf jkl;", "tabs stay\t\t", "spaces go", "", "ab"};
    EXPECT_EQ(BuildExpectedLines(source, 20), expected);
    // Width 9 is still enough for the home row line; widths below 10 are raised to 10.
    EXPECT_EQ(BuildExpectedLines({"#title=Home row", "", "a", "asdf jkl;"}, 3),
              std::vector<std::string>{"asdf jkl;"});
}

TEST(LoadExerciseText, FileLinesAndEncodings) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QByteArray bytes;
        std::vector<std::string> source;
    };
    // Each encoding ends up as one cp1250 byte per character, so Ż is \xAF whether it came from
    // UTF-16 or not. A character cp1250 lacks, such as the arrow, becomes '?'. \r\n, \r and \n
    // each end one line, and the final break adds no empty line. The UTF-16 bytes need an explicit
    // length because they contain zeros.
    const Case cases[] = {
        {"mixed.txt",
         QByteArray("#title=x\r\none 1\rtwo 2\nthree 3\r\n", 31),
         {"#title=x", "one 1", "two 2", "three 3"}},
        {"utf16.txt", QByteArray("\xFF\xFE\x7B\x01\xF3\0\x42\x01w\0\n\0", 12), {"\xAF\xF3\xB3w"}},
        {"cp1250.txt", QByteArray("\xB9\xE6\xEA x"), {"\xB9\xE6\xEA x"}},
        {"utf8.txt", QByteArray("\xEF\xBB\xBFż\xC3\xB3\xC5\x82w \xE2\x86\x92 ok"), {"\xBF\xF3\xB3w ? ok"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        WriteFile(path, c.bytes);
        TTypingLogic logic;
        EXPECT_EQ(logic.LoadExerciseText(path, 40), 0);
        ASSERT_TRUE(logic.SourceLines().has_value());
        EXPECT_EQ(*logic.SourceLines(), c.source);
    }
}

TEST(LoadExerciseText, UnreadableFileGivesEmptyTextAndNoNotice) {
    QTemporaryDir dir;
    TTypingLogic logic;
    int notices = 0;
    logic.OnKeyTyped = [&](unsigned char, unsigned char) { ++notices; };
    // Gives the failing loads an old text to clear; the notice this sends is then reset so that
    // later ones can be counted.
    logic.LoadLines({"old text"});
    notices = 0;
    EXPECT_EQ(logic.LoadExerciseText(dir.filePath("missing.txt"), 40), -1);
    EXPECT_EQ(logic.LoadExerciseText(dir.path(), 40), -1); // a folder
    EXPECT_EQ(logic.LoadExerciseText(QString(), 40), -1);
    EXPECT_FALSE(logic.HasText());
    EXPECT_EQ(logic.LineCount(), 0);
    EXPECT_EQ(notices, 0);

    // Files that are no text or no regular file are refused, and say why; a FIFO must not block.
    WriteFile(dir.filePath("nul.txt"), QByteArray("ab cd\nef\0gh\nij", 14));
    // The length 14 passed above keeps the NUL in the file; without it QByteArray would stop at
    // "ef" and the file would be plain text.
    EXPECT_EQ(logic.LoadExerciseText(dir.filePath("nul.txt"), 40), -1);
    EXPECT_EQ(logic.LoadStatus(), TTextStatus::NotText);
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("fifo.txt")).constData(), 0644), 0);
    EXPECT_EQ(logic.LoadExerciseText(dir.filePath("fifo.txt"), 40), -1);
    EXPECT_EQ(logic.LoadStatus(), TTextStatus::NotRegular);
    WriteFile(dir.filePath("own.txt"), QByteArray(2000, 'a'));
    // The third argument lowers the size limit to 1000 bytes, so a 2000-byte file is enough to
    // exceed it.
    EXPECT_EQ(logic.LoadExerciseText(dir.filePath("own.txt"), 40, 1000), -1);
    EXPECT_EQ(logic.LoadStatus(), TTextStatus::TooLarge);
    EXPECT_FALSE(logic.HasText());

    // Only markers and short lines: readable, but nothing to type.
    WriteFile(dir.filePath("markers.txt"), "#title=x\n#inst=y\na\n\n");
    // A result of 0 means the file was read, not that there is something to type; HasText tells
    // the two apart.
    EXPECT_EQ(logic.LoadExerciseText(dir.filePath("markers.txt"), 40), 0);
    EXPECT_FALSE(logic.HasText());
    EXPECT_EQ(notices, 0);
}

TEST(ReadTypingOptions, ReadsStoreAndGuardsUnknownValues) {
    QTemporaryDir dir;
    TPrgReg reg(dir.filePath("typoria.ini"));
    reg.Write(OptKeys::UseBackspace, false);
    reg.Write(OptKeys::WaitForCorrect, true);
    reg.Write(OptKeys::ScrollStyle, 3);
    reg.Write(OptKeys::EndLineMode, 2);
    TTypingOptions o = ReadTypingOptions(&reg);
    EXPECT_FALSE(o.UseBackspace);
    EXPECT_TRUE(o.WaitForCorrect);
    EXPECT_EQ(o.ScrollStyle, 3);
    EXPECT_EQ(o.EndLineMode, 2);
    // Unknown values fall back to a default rather than to the nearest valid one: style 7 becomes
    // 2, not 3. Mode 0 becomes 1, and the values read before are not kept.
    reg.Write(OptKeys::ScrollStyle, 7);
    reg.Write(OptKeys::EndLineMode, 0);
    o = ReadTypingOptions(&reg);
    EXPECT_EQ(o.ScrollStyle, 2);
    EXPECT_EQ(o.EndLineMode, 1);
}

// Inputs kept from fuzzing exercise files: each is read the ways the program reads one, and every
// line that comes out holds no line break and no NUL.
TEST(LoadExerciseText, FuzzCorpusReplays) {
    const QDir corpus(QStringLiteral(TYPORIA_FUZZ_CORPUS_EXERCISE));
    const QFileInfoList files = corpus.entryInfoList(QDir::Files);
    // Stops on a wrong or empty corpus folder, where the loop would otherwise pass without
    // checking anything.
    ASSERT_FALSE(files.isEmpty());
    // The search set is built with length 3, since a plain literal would end at its NUL and leave
    // that character unchecked.
    auto clean = [](const std::vector<std::string>& lines) {
        for (const std::string& line : lines)
            if (line.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
                return false;
        return true;
    };
    for (const QFileInfo& file : files) {
        SCOPED_TRACE(file.fileName().toStdString());
        TTypingLogic logic;
        const int result = logic.LoadExerciseText(file.filePath(), 20);
        // The return value and the status must agree in both directions, for accepted and refused
        // files alike.
        EXPECT_EQ(result == 0, logic.LoadStatus() == TTextStatus::Ok);
        if (logic.SourceLines()) {
            EXPECT_TRUE(clean(*logic.SourceLines()));
        }
        EXPECT_TRUE(clean(logic.ExpectedLines()));
        // A refusal through EExerciseFileError is a valid outcome; an exception of another type
        // fails the test.
        try {
            const TItem item = ReadExerciseItem(file.filePath());
            EXPECT_FALSE(item.Title.empty());
        } catch (const EExerciseFileError&) {
        }
        std::vector<std::string> head;
        // Such small limits can end the read in the middle of a line or of a multi-byte character,
        // and the lines must still come out whole. The contents of head are checked just when the
        // read reports Ok.
        for (qint64 bytes : {1, 7, 64})
            if (ReadTextHeadLines(file.filePath(), bytes, head) == TTextStatus::Ok) {
                EXPECT_TRUE(clean(head));
            }
    }
}

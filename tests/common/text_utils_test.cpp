/*
 * Table-style and single-case checks of the shared text helpers: cutting fields, finding markers,
 * splitting lines, formatting durations, counting characters, and the message table built on the
 * marker rule. The field and marker helpers are called with both std::string and QString
 * arguments, and both forms are held to the same rules. Nearly all cases are independent. The
 * exception is the message table, reached through the global pointer Translations, which has to be
 * null on entry and is set back to null at the end.
 */
#include "common/TextUtils.h"
#include "support/FuzzReplay.h"

#include <gtest/gtest.h>

TEST(ExtractField, Table) {
    struct Case {
        const char* text;
        char sep;
        int n;
        const char* expected;
    } cases[] = {
        {"a~b~c", '~', 1, "a"}, {"a~b~c", '~', 2, "b"}, {"a~b~c", '~', 3, "c"},
        {"a~b~c", '~', 4, ""},  {"a~b~", '~', 3, ""},   {"a~~c", '~', 2, ""},
        {"abc", '~', 1, "abc"}, {"abc", '~', 2, ""},    {"", ',', 1, ""},
        {"x|y", '|', 0, ""},    {"x|y", '|', -1, ""},   {"1,2.5,Slow", ',', 3, "Slow"},
    };
    // Fields count from 1, and a field that does not exist reads as empty, as do 0 and -1. "a~b~"
    // has an empty third field, and "abc" without a separator is one whole field.
    for (const Case& c : cases) {
        EXPECT_EQ(ExtractField(c.text, c.sep, c.n), c.expected) << c.text << " #" << c.n;
        EXPECT_EQ(ExtractField(QString::fromLatin1(c.text), QLatin1Char(c.sep), c.n),
                  QString::fromLatin1(c.expected))
            << c.text << " #" << c.n;
    }
}

TEST(MarkerRule, FirstMatchIgnoringCaseUntrimmed) {
    // "#title =wrong" is passed over because the blank before "=" belongs to its name.
    // "#TITLE=Home row " then wins over the later "#title=second" and keeps its trailing blank.
    const std::vector<std::string> lines = {"#title =wrong", "text line",           "#TITLE=Home row ",
                                            "#title=second", "#inst=help\\a=b.htm", "#empty="};
    bool found = false;
    EXPECT_EQ(FindMarker(lines, "#title", &found), "Home row ");
    EXPECT_TRUE(found);
    EXPECT_EQ(FindMarker(lines, "#inst"), "help\\a=b.htm");
    // An empty value and an absent marker both return "", so only the flag tells them apart.
    EXPECT_EQ(FindMarker(lines, "#empty", &found), "");
    EXPECT_TRUE(found);
    EXPECT_EQ(FindMarker(lines, "#HTMLInfo", &found), "");
    EXPECT_FALSE(found);

    const QStringList qlines = {QStringLiteral("MSG001=Ekran jest za mały"), QStringLiteral("menu=Menu")};
    EXPECT_EQ(FindMarker(qlines, QStringLiteral("msg001")), QStringLiteral("Ekran jest za mały"));
    EXPECT_EQ(FindMarker(qlines, QStringLiteral("MSG002")), QString());
}

TEST(SplitLines, AllLineBreaksAndNul) {
    using V = std::vector<std::string>;
    EXPECT_EQ(SplitLines("a\r\nb\rc\nd"), (V{"a", "b", "c", "d"}));
    EXPECT_EQ(SplitLines("a\r\n"), (V{"a"}));
    EXPECT_EQ(SplitLines("a\n\nb"), (V{"a", "", "b"}));
    // The first CR ends "a" by itself, and the CR LF after it counts as one break that ends an
    // empty line.
    EXPECT_EQ(SplitLines("a\r\r\nb"), (V{"a", "", "b"}));
    // The length 8 is passed because a plain literal would stop at the NUL. The NUL ends the whole
    // text, so "ef" is lost too.
    EXPECT_EQ(SplitLines(std::string("ab\0cd\nef", 8)), (V{"ab"}));
    EXPECT_EQ(SplitLines(""), V{});
}

TEST(FormatDuration, HoursMinutesSeconds) {
    EXPECT_EQ(FormatDuration(3725), QStringLiteral("01:02:05"));
    EXPECT_EQ(FormatDuration(0), QStringLiteral("00:00:00"));
    EXPECT_EQ(FormatDuration(59), QStringLiteral("00:00:59"));
    // 360000 / 3600 is 100 hours: hours grow past two digits and do not roll over into days.
    EXPECT_EQ(FormatDuration(360000), QStringLiteral("100:00:00"));
    EXPECT_EQ(FormatDuration(-5), QStringLiteral("00:00:00"));
}

TEST(LeftCharacters, SurrogatePairsCountOnceAndAreNeverSplit) {
    const QString pair = QString::fromUcs4(U"\U0001F600");
    struct TCase {
        QString Text;
        int N;
        QString Left;
        int Count;
    };
    // The pair takes two QChars but counts as one character. "ab" + pair + "c" is five QChars and
    // four characters, so its left three include both halves.
    const TCase cases[] = {
        {QStringLiteral("abc"), 2, QStringLiteral("ab"), 3},
        {QStringLiteral("ab") + pair + QStringLiteral("c"), 3, QStringLiteral("ab") + pair, 4},
        {QStringLiteral("ab") + pair, 2, QStringLiteral("ab"), 3},
        {pair + pair, 1, pair, 2},
        {QString(QChar(0xD800)) + QStringLiteral("x"), 1, QString(QChar(0xD800)), 2}, // a lone half
        {QStringLiteral("abc"), 10, QStringLiteral("abc"), 3},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(LeftCharacters(c.Text, c.N), c.Left) << c.Text.toStdString();
        EXPECT_EQ(CharacterCount(c.Text), c.Count) << c.Text.toStdString();
    }
}

#include "common/translations.h"

TEST(Translations, LookupFallbackAndFormatting) {
    EXPECT_EQ(Translate("MSG001"), QStringLiteral("MSG001")); // no table yet: the key itself
    TTranslations table;
    // The "c" is written \x63 because a hex escape takes in every hex digit after it, so "\xF1c"
    // would be read as one number.
    table.LoadFromStream("AppCaption=Typoria 2\r\nLABEL001=Metronom: %d/min\r\nempty=\r\n"
                         "CERT01a=uko\xF1\x63zy\xB3\r\nLABEL001=second\r\nbad=%s %d");
    Translations = &table;
    EXPECT_EQ(Translate("appcaption"), QStringLiteral("Typoria 2"));
    EXPECT_EQ(Translate("CERT01a"), QString::fromUtf8("ukończył"));
    // An entry with an empty value falls back to the key, just like a missing one.
    EXPECT_EQ(Translate("empty"), QStringLiteral("empty"));
    EXPECT_EQ(Translate("missing"), QStringLiteral("missing"));
    EXPECT_EQ(TranslateFormat(QStringLiteral("LABEL001"), {120}), QStringLiteral("Metronom: 120/min"));
    // each placeholder takes the next argument, fitting or not
    EXPECT_EQ(TranslateFormat(QStringLiteral("bad"), {5}), QStringLiteral("%s %d"));
    // With {5} alone, %s uses up the number without fitting and %d finds nothing left, so both
    // stay as written.
    EXPECT_EQ(TranslateFormat(QStringLiteral("bad"), {"x", 5}), QStringLiteral("x 5"));
    // The table is a local variable, so the global pointer must be cleared before it goes out of
    // scope.
    Translations = nullptr;
}

TYPORIA_FUZZ_ENTRY(MessagesFuzzInput);

// The message table is read by the marker rule; inputs kept from fuzzing it are replayed here.
TEST(MessageTable, InputsKeptFromFuzzingKeepTheTablesRules) {
    ReplayFuzzCorpus(QStringLiteral(TYPORIA_FUZZ_CORPUS_MESSAGES), MessagesFuzzInput);
}

#include "common/Cp1250.h"

#include <gtest/gtest.h>

namespace {

constexpr unsigned char kUndefined[] = {0x81, 0x83, 0x88, 0x90, 0x98};

bool IsUndefined(int b) {
    for (unsigned char u : kUndefined)
        if (u == b)
            return true;
    return false;
}

} // namespace

TEST(Cp1250, EveryDefinedByteRoundTrips) {
    for (int b = 0; b < 256; ++b) {
        const char16_t u = cp1250::ToUnicode(static_cast<unsigned char>(b));
        if (IsUndefined(b)) {
            EXPECT_EQ(u, 0xFFFD) << "byte " << b;
            continue;
        }
        ASSERT_NE(u, 0xFFFD) << "byte " << b;
        const auto back = cp1250::FromUnicode(u);
        ASSERT_TRUE(back.has_value()) << "byte " << b;
        EXPECT_EQ(*back, b);
    }
}

TEST(Cp1250, PolishLettersHaveTheirBytes) {
    const QString letters = QString::fromUtf8("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
    const unsigned char expected[] = {0xB9, 0xE6, 0xEA, 0xB3, 0xF1, 0xF3, 0x9C, 0x9F, 0xBF,
                                      0xA5, 0xC6, 0xCA, 0xA3, 0xD1, 0xD3, 0x8C, 0x8F, 0xAF};
    cp1250::TEncodeReport report;
    const std::string bytes = cp1250::Encode(letters, &report);
    EXPECT_TRUE(report.Exact());
    ASSERT_EQ(bytes.size(), sizeof expected);
    for (size_t i = 0; i < sizeof expected; ++i)
        EXPECT_EQ(static_cast<unsigned char>(bytes[i]), expected[i]) << i;
    EXPECT_EQ(cp1250::Decode(bytes), letters);
}

// A character without a cp1250 form becomes one "?", wherever it stands and whatever it is; the
// rest of the text is kept and the report names the first such character.
TEST(Cp1250, CharactersWithoutACp1250FormBecomeOneStandIn) {
    const struct {
        const char* Utf8;
        const char* Bytes;
        qsizetype StandIns;
        qsizetype FirstBad;
    } cases[] = {
        {"", "", 0, -1},
        {"zeszyt.txt", "zeszyt.txt", 0, -1},
        {"ж", "?", 1, 0},                  // a name of one such character is not empty
        {"naïve.txt", "na?ve.txt", 1, 2},  // ï: Latin-1, not cp1250
        {"æble", "?ble", 1, 0},            // æ
        {"abc€ж", "abc\x80?", 1, 4},       // € is in cp1250, ж is not
        {"a😀b", "a?b", 1, 1},              // a surrogate pair is one character
        {"x\xEF\xBF\xBDy", "x?y", 1, 1},   // U+FFFD stands for no byte
        {"łza✓ i ✓", "\xB3za? i ?", 2, 3}, // both counted, the first named
        {"ПРИВЕТ", "??????", 6, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Utf8);
        cp1250::TEncodeReport report;
        EXPECT_EQ(cp1250::Encode(QString::fromUtf8(c.Utf8), &report), std::string(c.Bytes));
        EXPECT_EQ(report.StandIns, c.StandIns);
        EXPECT_EQ(report.FirstBad, c.FirstBad);
        EXPECT_EQ(report.Exact(), c.StandIns == 0);
        EXPECT_EQ(cp1250::Encode(QString::fromUtf8(c.Utf8)), std::string(c.Bytes)); // no report asked
    }
    // Lone surrogates, which no valid text holds, stand in too; a report is filled afresh.
    cp1250::TEncodeReport report{5, 5};
    EXPECT_EQ(cp1250::Encode(QString(QChar(0xD800)) + QChar('a') + QChar(0xDC00), &report), "?a?");
    EXPECT_EQ(report.StandIns, 2);
    EXPECT_EQ(report.FirstBad, 0);

    EXPECT_FALSE(cp1250::FromUnicode(0x00E6).has_value()); // æ is not in cp1250
    EXPECT_FALSE(cp1250::FromUnicode(0xFFFD).has_value());
    EXPECT_FALSE(cp1250::FromUnicode(0x1F600).has_value());
    EXPECT_EQ(*cp1250::FromUnicode(0x20AC), 0x80); // € is
    EXPECT_EQ(cp1250::EncodeChar(0x0142), '\xB3'); // ł
    EXPECT_EQ(cp1250::EncodeChar(0x00E6), '?');
    EXPECT_EQ(cp1250::EncodeChar(0xDC00), '?');
}

TEST(Cp1250, Utf8Detection) {
    EXPECT_TRUE(cp1250::LooksLikeUtf8("za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87")); // zażółć
    EXPECT_FALSE(cp1250::LooksLikeUtf8("plain ascii"));                       // no multi-byte sequence
    EXPECT_FALSE(cp1250::LooksLikeUtf8("za\xBF\xF3\xB3\xE6"));                // zażółć in cp1250
    EXPECT_FALSE(cp1250::LooksLikeUtf8("\xC0\xAF"));                          // overlong
    EXPECT_FALSE(cp1250::LooksLikeUtf8("\xC5"));                              // cut short
}

TEST(Cp1250, LowerCaseCoversPolishLetters) {
    EXPECT_EQ(cp1250::ToLower(0xA5), 0xB9); // Ą -> ą
    EXPECT_EQ(cp1250::ToLower(0x8C), 0x9C); // Ś -> ś
    EXPECT_EQ(cp1250::ToLower('T'), 't');
    EXPECT_EQ(cp1250::ToLower('1'), '1');
}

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
    const auto bytes = cp1250::Encode(letters);
    ASSERT_TRUE(bytes.has_value());
    ASSERT_EQ(bytes->size(), sizeof expected);
    for (size_t i = 0; i < sizeof expected; ++i)
        EXPECT_EQ(static_cast<unsigned char>((*bytes)[i]), expected[i]) << i;
    EXPECT_EQ(cp1250::Decode(*bytes), letters);
}

TEST(Cp1250, CharactersWithoutACp1250FormFail) {
    qsizetype bad = -1;
    EXPECT_FALSE(cp1250::Encode(QString::fromUtf8("abc€ж"), &bad).has_value());
    EXPECT_EQ(bad, 4);
    EXPECT_FALSE(cp1250::FromUnicode(0x00E6).has_value()); // æ is not in cp1250
    EXPECT_FALSE(cp1250::FromUnicode(0xFFFD).has_value());
    EXPECT_FALSE(cp1250::FromUnicode(0x1F600).has_value());
    EXPECT_EQ(*cp1250::FromUnicode(0x20AC), 0x80); // € is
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

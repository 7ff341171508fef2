#include "Cp1250.h"

#include <QList>
#include <array>

namespace cp1250 {
namespace {

// Indexed by byte - 0x80. U+FFFD marks a byte without a character, and both directions rely on
// that marker.
constexpr char16_t kHighHalf[128] = {
    0x20AC, 0xFFFD, 0x201A, 0xFFFD, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0xFFFD, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179, // 0x88
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0xFFFD, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, // 0x98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, // 0xA0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, // 0xA8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, // 0xB0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, // 0xB8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, // 0xC0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, // 0xC8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, // 0xD0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, // 0xD8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, // 0xE0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, // 0xE8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, // 0xF0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9, // 0xF8
};

// Reverse table built once: Unicode -> byte for the upper half.
struct ReverseTable {
    std::array<std::pair<char16_t, unsigned char>, 128> entries{};
    int count = 0;
    ReverseTable() {
        for (int i = 0; i < 128; ++i) {
            // Unassigned bytes are left out, so `count` ends below 128 and the unused tail of
            // `entries` must not be searched.
            if (kHighHalf[i] != 0xFFFD)
                entries[count++] = {kHighHalf[i], static_cast<unsigned char>(0x80 + i)};
        }
    }
    std::optional<unsigned char> find(char32_t ch) const {
        for (int i = 0; i < count; ++i)
            if (entries[i].first == ch)
                return entries[i].second;
        return std::nullopt;
    }
};

const ReverseTable& Reverse() {
    static const ReverseTable table;
    return table;
}

std::array<unsigned char, 256> MakeLowerTable() {
    std::array<unsigned char, 256> t{};
    for (int b = 0; b < 256; ++b) {
        t[b] = static_cast<unsigned char>(b);
        const char16_t u = ToUnicode(static_cast<unsigned char>(b));
        if (u == 0xFFFD)
            continue;
        const char16_t lower = QChar(u).toLower().unicode();
        // A byte changes only when its lower-case letter also has a cp1250 byte; otherwise it
        // keeps its own value. For example 0xA5 is U+0104, whose lower case U+0105 encodes to
        // 0xB9.
        if (lower != u)
            if (auto back = FromUnicode(lower))
                t[b] = *back;
    }
    return t;
}

} // namespace

char16_t ToUnicode(unsigned char byte) {
    return byte < 0x80 ? char16_t(byte) : kHighHalf[byte - 0x80];
}

std::optional<unsigned char> FromUnicode(char32_t ch) {
    if (ch < 0x80)
        return static_cast<unsigned char>(ch);
    if (ch > 0xFFFF || ch == 0xFFFD)
        return std::nullopt;
    return Reverse().find(ch);
}

QString Decode(const std::string& bytes) {
    QString out;
    out.resize(static_cast<qsizetype>(bytes.size()));
    QChar* p = out.data();
    for (unsigned char b : bytes)
        *p++ = QChar(ToUnicode(b));
    return out;
}

char EncodeChar(char32_t ch) {
    return static_cast<char>(FromUnicode(ch).value_or(static_cast<unsigned char>(kStandIn)));
}

std::string Encode(QStringView text, TEncodeReport* report) {
    if (report)
        *report = TEncodeReport{};
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Kept because `i` moves on to the low half of a surrogate pair, while the report needs
        // the index where the character starts.
        const qsizetype at = i;
        char32_t ch = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ch = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        const std::optional<unsigned char> b = FromUnicode(ch);
        if (!b && report && report->StandIns++ == 0)
            report->FirstBad = at;
        out.push_back(b ? static_cast<char>(*b) : kStandIn);
    }
    return out;
}

// The lead byte gives the length and the top bits, and each following byte adds six bits: C4 85
// starts with 4, then (4 << 6) | 5 = 0x105. `i` must be inside `bytes`. `cp` may already be
// changed when 0 is returned, so use it only with a nonzero length.
int Utf8SequenceAt(std::string_view bytes, size_t i, char32_t& cp) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    int len;
    // C0 and C1 could only begin overlong forms, so two-byte leads start at C2.
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    // Must come before the loop, which reads up to bytes[i + len - 1]; a sequence cut off at the
    // end counts as broken.
    if (i + size_t(len) > bytes.size())
        return 0;
    for (int k = 1; k < len; ++k) {
        const unsigned char cc = static_cast<unsigned char>(bytes[i + size_t(k)]);
        if ((cc & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

// Plain ASCII and empty input give false, since they read the same in both encodings; one broken
// sequence rejects the whole text.
bool LooksLikeUtf8(std::string_view bytes) {
    bool multi = false;
    size_t i = 0;
    while (i < bytes.size()) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        char32_t cp;
        const int len = Utf8SequenceAt(bytes, i, cp);
        if (len == 0)
            return false;
        multi = true;
        i += size_t(len);
    }
    return multi;
}

unsigned char ToLower(unsigned char byte) {
    static const std::array<unsigned char, 256> table = MakeLowerTable();
    return table[byte];
}

} // namespace cp1250

std::string cp1250::EncodeKnown(QStringView text) {
    std::string out;
    for (uint c : text.toUcs4())
        if (auto b = FromUnicode(char32_t(c)))
            out.push_back(char(*b));
    return out;
}

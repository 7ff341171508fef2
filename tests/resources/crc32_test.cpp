// The archives' CRC-32 against zlib's: every length and alignment around the folding's block
// sizes, and a CRC continued across any split of the data.
#include "resources/Crc32.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>
#include <zlib.h>

namespace {

std::vector<unsigned char> RandomBytes(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::vector<unsigned char> v(n);
    for (auto& b : v)
        b = static_cast<unsigned char>(gen());
    return v;
}

uint32_t ZlibCrc(uint32_t crc, const unsigned char* p, size_t n) {
    return uint32_t(crc32(crc, p, uInt(n)));
}

} // namespace

TEST(Crc32Test, EqualsZlibForEveryLengthAndAlignment) {
    const std::vector<unsigned char> data = RandomBytes(4096 + 64, 7);
    for (size_t offset = 0; offset < 16; ++offset)
        for (size_t n = 0; n <= 600; ++n)
            ASSERT_EQ(Crc32(0, data.data() + offset, n), ZlibCrc(0, data.data() + offset, n))
                << "offset " << offset << " length " << n;
    for (size_t n : {size_t(1023), size_t(1024), size_t(4095), size_t(4096)})
        EXPECT_EQ(Crc32(0, data.data() + 3, n), ZlibCrc(0, data.data() + 3, n)) << n;
}

TEST(Crc32Test, ContinuesAcrossAnySplitAndKnowsTheCheckValue) {
    const std::vector<unsigned char> data = RandomBytes(10240 * 3 + 17, 11);
    const uint32_t whole = ZlibCrc(0, data.data(), data.size());
    for (size_t cut : {size_t(0), size_t(1), size_t(15), size_t(64), size_t(100), size_t(10240),
                       size_t(20000), data.size()}) {
        const uint32_t first = Crc32(0, data.data(), cut);
        EXPECT_EQ(Crc32(first, data.data() + cut, data.size() - cut), whole) << "cut at " << cut;
    }
    // The standard check value of CRC-32, and bytes that are all zero or all ones.
    EXPECT_EQ(Crc32(0, "123456789", 9), 0xCBF43926u);
    for (unsigned char fill : {0x00, 0xff}) {
        const std::vector<unsigned char> same(1000, fill);
        EXPECT_EQ(Crc32(0, same.data(), same.size()), ZlibCrc(0, same.data(), same.size())) << int(fill);
    }
}

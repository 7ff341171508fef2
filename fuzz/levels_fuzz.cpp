// Fuzz target: any bytes as "levels.txt". Parsing gives level tables or the conversion error, and
// a lookup in a parsed table always answers with a loaded level or -1.
#include "common/TextUtils.h"
#include "stats/levels.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> lines =
        SplitLines(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const char* prefix : {"acc", "cpm"}) {
        TLevelTable table;
        try {
            table = ParseLevels(lines, prefix);
        } catch (const EConvertError&) {
            continue;
        }
        // Loaded levels are numbered 1, 2, ... without a gap.
        bool ended = false;
        for (int n = 0; n < kLevelCount; ++n) {
            if (table[size_t(n)].Number == 0)
                ended = true;
            else if (ended || table[size_t(n)].Number != n + 1)
                std::abort();
        }
        for (double x : {-1.0, 0.0, 0.5, 50.0, 99.99, 100.0, 120.0, 1e9}) {
            const int level = LevelOf(table, x);
            if (level != -1 && (level < 1 || level > kLevelCount || table[size_t(level - 1)].Number != level))
                std::abort();
            LevelCaption(table, level);
        }
    }
    return 0;
}

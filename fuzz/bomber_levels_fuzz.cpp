// Fuzz target: any bytes as the bomber's "levels.ini". The three difficulty rows come out whole, or
// the file is refused with its conversion error; a row whose bombs would not fall (a speed of 0 or
// below), and only such a row, is refused as a level with a message.
#include "common/TextUtils.h"
#include "games/BomberScene.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> lines =
        SplitLines(std::string_view(reinterpret_cast<const char*>(data), size));
    std::array<TStartParams, 3> rows;
    try {
        rows = ParseBomberLevels(lines);
    } catch (const EBomberConvertError&) {
        return 0;
    }
    for (int level = 1; level <= 3; ++level) {
        const TStartParams& p = rows[size_t(level - 1)];
        if ((p.Speed <= 0) == BomberLevelRefusal(p, level).isEmpty())
            std::abort(); // a row the game would play is never one whose bombs stand still
    }
    return 0;
}

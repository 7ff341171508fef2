// Fuzz target: any bytes as the bomber's "levels.ini". The three difficulty rows come out whole
// with bombs that fall (a speed above 0), or the file is refused with its conversion error.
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
    for (const TStartParams& p : rows)
        if (p.Speed <= 0)
            std::abort(); // a row the game would play is never one whose bombs stand still
    return 0;
}

// Fuzz target: any bytes as a bomber town's "town.ini". A layout without a fault is one the game
// can play: as many columns as its count says, at least one stage to destroy, no column with more
// pictures than a column holds; a fault names a line of the file or the whole file.
#include "common/TextUtils.h"
#include "games/BomberScene.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> lines =
        SplitLines(std::string_view(reinterpret_cast<const char*>(data), size));
    const TTownLayout layout = ParseTownLayout(lines);
    if (layout.Fault != TTownFault::None) {
        if (layout.FaultLine < 0 || layout.FaultLine > int(lines.size()))
            std::abort();
        if (*TownFaultKey(layout.Fault) == '\0')
            std::abort(); // every fault has its explanation for the student
        return 0;
    }
    if (layout.Slots.empty() || std::none_of(layout.Slots.begin(), layout.Slots.end(),
                                             [](const TTownSlotLines& s) { return !s.Stages.empty(); }))
        std::abort();
    for (const TTownSlotLines& s : layout.Slots)
        if (int(s.Stages.size()) > TBomberSlot::kMaxPictures)
            std::abort();
    return 0;
}

// Fuzz target: any bytes as a keyboard character file, mapped onto a fixed set of keys.
#include "common/TextUtils.h"
#include "lesson/KeyboardLayout.h"

#include <cstdint>
#include <cstdlib>

namespace {

const std::vector<TKeyDef>& Keys() {
    static const std::vector<TKeyDef> keys = [] {
        std::vector<TKeyDef> k;
        ReadKeyFile(
            {"Sp;10;10;100;20", "En;200;0;20;40;190;0;10;20", "Sh;0;30;20;10", "Aa;1;1;1;1", "Sh;5;5;5;5"},
            k);
        return k;
    }();
    return keys;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> lines =
        SplitLines(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::vector<TKeyDef>& keys = Keys();
    std::vector<TCharDef> map;
    ReadCharFile(lines, keys, map);
    if (map.size() > lines.size())
        std::abort();
    for (size_t i = 0; i < map.size(); ++i) {
        const std::string& line = lines[i];
        if (map[i].Char != static_cast<unsigned char>(line[0]))
            std::abort();
        // A reference names a key whose name is the one in the line, and the first of that name.
        const int refs[2] = {map[i].Key1, map[i].Key2};
        for (int k = 0; k < 2; ++k) {
            const int ref = refs[k];
            if (ref < -1 || ref >= int(keys.size()))
                std::abort();
            if (k == 1 && line.size() == 4 && ref != -1)
                std::abort();
            if (ref >= 0 && (keys[size_t(ref)].KeyName != line.substr(size_t(2 + 3 * k), 2) ||
                             (keys[size_t(ref)].KeyName == "Sh" && ref != 2)))
                std::abort();
        }
    }
    return 0;
}

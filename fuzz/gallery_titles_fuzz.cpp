// Fuzz target: any bytes as a gallery theme's titles member. Every line that is not empty, does not
// start with "#" and holds a "=" is a painting, in file order, and no other line is; a painting
// splits into its picture member (before the first "=") and its title (up to a second "="), which
// stand in the line as written. The theme's name is the value of its first "#ThemeName" line.
#include "common/TextUtils.h"
#include "games/GalleryConfig.h"

#include <QString>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

bool IsPainting(const std::string& line) {
    return !line.empty() && line[0] != '#' && line.find('=') != std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> lines =
        SplitLines(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::vector<std::string> entries = PaintingEntries(lines);
    size_t next = 0;
    for (const std::string& line : lines) {
        if (!IsPainting(line))
            continue;
        if (next >= entries.size() || entries[next] != line)
            std::abort(); // a painting line left out or out of order
        ++next;
    }
    if (next != entries.size())
        std::abort(); // a line that is no painting taken as one

    for (const std::string& entry : entries) {
        const TPaintingEntry painting = SplitPaintingEntry(entry);
        if (painting.Member.find('=') != std::string::npos || painting.Title.find('=') != std::string::npos)
            std::abort();
        if (entry.compare(0, painting.Member.size() + 1 + painting.Title.size(),
                          painting.Member + '=' + painting.Title) != 0)
            std::abort();
        const size_t rest = painting.Member.size() + 1 + painting.Title.size();
        if (rest < entry.size() && entry[rest] != '=')
            std::abort(); // the title stops only at a second "="
    }

    bool found = false;
    const std::string name = FindMarker(lines, "#ThemeName", &found);
    const std::string* first = nullptr;
    for (const std::string& line : lines) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos &&
            QString::fromLatin1(line.data(), qsizetype(eq))
                    .compare(QLatin1String("#ThemeName"), Qt::CaseInsensitive) == 0) {
            first = &line;
            break;
        }
    }
    if (found != (first != nullptr) || (first && name != first->substr(first->find('=') + 1)) ||
        (!first && !name.empty()))
        std::abort();
    return 0;
}

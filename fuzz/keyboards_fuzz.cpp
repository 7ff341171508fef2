// Fuzz target: any bytes as "keyboards.txt". Every line is a layout, without checks; a line splits
// at ";" into name, plain picture, colour picture, key file and character file (a missing field is
// empty, the last runs to the end of the line), so the fields joined again give the line back.
#include "common/Cp1250.h"
#include "common/TextUtils.h"
#include "lesson/KeybList.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> lines =
        SplitLines(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const std::string& line : lines) {
        const TKeybDefItem item = ParseKeybDefLine(line);
        const std::string* fields[] = {&item.Name, &item.PlainPicture, &item.ColourPicture, &item.KeyFile,
                                       &item.CharFile};
        for (int i = 0; i < 4; ++i)
            if (fields[i]->find(';') != std::string::npos)
                std::abort();
        const long separators = std::count(line.begin(), line.end(), ';');
        // The fields that are there, joined at ";", are the line itself.
        std::string joined = item.Name;
        for (long i = 1; i <= std::min(separators, 4L); ++i)
            joined += ';' + *fields[i];
        if (joined != line)
            std::abort();
        for (long i = separators + 1; i < 5; ++i)
            if (!fields[i]->empty())
                std::abort();
        // The drop-down shows the name in full: one character per byte of the code page.
        if (cp1250::Decode(item.Name).size() != qsizetype(item.Name.size()))
            std::abort();
    }
    return 0;
}

// Fuzz target: any bytes as a keyboard key file. Reading gives keys or the conversion error.
#include "common/TextUtils.h"
#include "lesson/KeyboardLayout.h"

#include <QImage>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> lines =
        SplitLines(std::string_view(reinterpret_cast<const char*>(data), size));
    std::vector<TKeyDef> keys;
    try {
        ReadKeyFile(lines, keys, "keys.txt");
    } catch (const EKeyboardError&) {
    }
    if (keys.size() > lines.size())
        std::abort();
    // Every key read can be tinted on a picture, whatever its rectangles say.
    QImage picture(16, 8, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (const TKeyDef& key : keys) {
        if (key.KeyName.size() != 2 || key.RectCount < 0 || key.RectCount > 2)
            std::abort();
        for (int r = 0; r < key.RectCount; ++r)
            BlendRect(picture, key.Rects[size_t(r)], 0x80000080);
    }
    return 0;
}

// Fuzz target: any bytes as a JPEG picture member. Decoding either gives a picture or an error.
#include "resources/Jpeg.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    const QImage image = DecodeJpeg(data, size, &error);
    if (image.isNull() == error.empty())
        std::abort(); // a failure always says why, a success never does
    return 0;
}

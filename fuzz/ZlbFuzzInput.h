// How a fuzz input becomes an archive file: the first byte chooses whether the trailer's CRC is
// made to match, so mutations also reach the registry and member code past the whole-file check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <zlib.h>

inline std::string ZlbFuzzArchive(const uint8_t* data, size_t size) {
    if (size == 0)
        return {};
    std::string file(reinterpret_cast<const char*>(data + 1), size - 1);
    if ((data[0] & 1) && file.size() >= 36) {
        const size_t trailer = file.size() - 36;
        const uint32_t crc = uint32_t(
            crc32(crc32(0L, nullptr, 0), reinterpret_cast<const Bytef*>(file.data()), uInt(trailer)));
        for (int i = 0; i < 4; ++i)
            file[trailer + size_t(i)] = char((crc >> (8 * i)) & 0xFF);
    }
    return file;
}

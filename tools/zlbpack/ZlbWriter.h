// Writes .zlb archives (members stored or deflated, plain or packed registry, CRC trailer).
// Output depends only on the input, so the same members always give the same bytes.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zlbwrite {

enum class Storage {
    Auto,    // deflated unless that does not make it smaller
    Stored,  // always as it is
    Deflated // always a zlib stream
};

struct Member {
    std::string Name; // 8-bit bytes, at most 255
    std::string Path; // folder part, usually empty
    std::string Data;
    Storage Mode = Storage::Auto;
};

struct Options {
    bool PackRegistry = true;
    int Level = 9;
};

class WriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

uint32_t Crc32(std::string_view bytes);
std::string Deflate(std::string_view bytes, int level);

// The whole archive file. Throws WriteError for names over 255 bytes or an archive over 4 GB.
std::string WriteArchive(const std::vector<Member>& members, const Options& options = {});

// Recomputes the trailer's CRC after the bytes before it were changed on purpose.
void RefreshTrailerCrc(std::string& archive);

} // namespace zlbwrite

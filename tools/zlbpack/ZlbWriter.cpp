// Writes .zlb archives: member data from offset 0, then the registry, then the 36-byte trailer.
#include "ZlbWriter.h"

#include <zlib.h>

namespace zlbwrite {

namespace {

constexpr size_t TrailerSize = 36;
// Name at 0 and path at 256 take 256 bytes each, a length byte included; then come the unpacked
// size at 512, data offset at 520, CRC at 524 and stored flag at 528. Bytes not written stay zero.
// Record 1 starts at 532, its path at 788.
constexpr size_t EntrySize = 532;

// Overwrites four bytes in place, lowest first whatever the host's byte order: 532 (0x214) becomes
// 14 02 00 00.
void PutLe32(std::string& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
}

void PutShortString(std::string& out, size_t at, const std::string& s) {
    if (s.size() > 255)
        throw WriteError("name longer than 255 bytes: " + s);
    // Replacing exactly as many bytes as are written keeps the buffer's length, so the fields
    // after this one do not move.
    out[at] = char(s.size());
    out.replace(at + 1, s.size(), s);
}

} // namespace

uint32_t Crc32(std::string_view bytes) {
    uLong crc = crc32(0L, nullptr, 0);
    // crc32 takes 32-bit lengths; feed large inputs in slices.
    while (!bytes.empty()) {
        const size_t n = std::min<size_t>(bytes.size(), 1u << 30);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), uInt(n));
        bytes.remove_prefix(n);
    }
    return uint32_t(crc);
}

std::string Deflate(std::string_view bytes, int level) {
    uLongf size = compressBound(uLong(bytes.size()));
    std::string out(size, '\0');
    // size goes in as the buffer's capacity, the worst case from compressBound, and comes back as
    // the stream's real length, to which the string is then cut.
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                  uLong(bytes.size()), level) != Z_OK)
        throw WriteError("deflate failed");
    out.resize(size);
    return out;
}

std::string WriteArchive(const std::vector<Member>& members, const Options& options) {
    std::string file;
    std::string registry(members.size() * EntrySize, '\0');
    for (size_t i = 0; i < members.size(); ++i) {
        const Member& m = members[i];
        if (m.Data.size() > 0x7FFFFFFFu)
            throw WriteError("member too large: " + m.Name);
        bool stored = m.Mode == Storage::Stored || (m.Mode == Storage::Auto && m.Data.empty());
        std::string packed;
        if (!stored) {
            packed = Deflate(m.Data, options.Level);
            // A tie is stored as well, since deflating gained nothing. Forced Deflated mode skips
            // this test and keeps even a larger stream.
            if (m.Mode == Storage::Auto && packed.size() >= m.Data.size())
                stored = true;
        }
        const size_t rec = i * EntrySize;
        PutShortString(registry, rec, m.Name);
        PutShortString(registry, rec + 256, m.Path);
        PutLe32(registry, rec + 512, uint32_t(m.Data.size()));
        // The offset is the file's length so far, so it has to be taken before this member's data
        // is appended.
        PutLe32(registry, rec + 520, uint32_t(file.size()));
        PutLe32(registry, rec + 524, Crc32(m.Data));
        registry[rec + 528] = stored ? 1 : 0;
        if (file.size() > 0xFFFFFFFFu)
            throw WriteError("archive larger than 4 GB");
        file += stored ? m.Data : packed;
    }
    const size_t registryOffset = file.size();
    if (registryOffset > 0xFFFFFFFFu)
        throw WriteError("archive larger than 4 GB");
    file += options.PackRegistry ? Deflate(registry, options.Level) : registry;

    const size_t trailer = file.size();
    file.append(TrailerSize, '\0');
    PutLe32(file, trailer + 4, uint32_t(members.size()));
    PutLe32(file, trailer + 16, uint32_t(registryOffset));
    file[trailer + 20] = options.PackRegistry ? 1 : 0;
    RefreshTrailerCrc(file);
    return file;
}

void RefreshTrailerCrc(std::string& archive) {
    if (archive.size() < TrailerSize)
        throw WriteError("not an archive");
    // The sum covers data and registry but not the trailer that holds it. The size check above
    // keeps this subtraction from wrapping.
    const size_t trailer = archive.size() - TrailerSize;
    PutLe32(archive, trailer, Crc32(std::string_view(archive).substr(0, trailer)));
}

} // namespace zlbwrite

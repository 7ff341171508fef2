// The archives' CRC-32 (the reflected CRC-32 of zlib and ISO 3309): folded with carry-less
// multiplication where the processor has it, zlib's table-driven crc32 otherwise.
#pragma once

#include <cstddef>
#include <cstdint>

// Continues `crc` (a finished CRC value; 0 to begin) over `size` bytes, as zlib's crc32 does.
uint32_t Crc32(uint32_t crc, const void* data, size_t size);

// SPDX-License-Identifier: BSD-3-Clause
// For the PNG fuzz targets: a mutated chunk almost always fails its checksum, and libpng stops at
// the first critical one; with the checksums made right again a mutation reaches the chunk's
// parser.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

inline std::vector<std::uint8_t> WithChecksumsMended(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    for (std::size_t offset = 8; offset + 12 <= size;) {
        const std::uint8_t* p = &bytes[offset];
        const std::size_t length = std::size_t(p[0]) << 24 | std::size_t(p[1]) << 16 | std::size_t(p[2]) << 8 | p[3];
        if (length > size - offset - 12) break;
        const uLong crc = crc32(crc32(0, nullptr, 0), p + 4, uInt(length + 4));
        for (int i = 0; i < 4; ++i) bytes[offset + 8 + length + std::size_t(i)] = std::uint8_t(crc >> (24 - 8 * i));
        offset += 12 + length;
    }
    return bytes;
}

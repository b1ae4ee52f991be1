// SPDX-License-Identifier: BSD-3-Clause
#include "imagefiles/EmbeddedProfiles.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace CSC::imagefiles {

namespace {

// ITU-T T.81 markers, and the ICC profile segment of ICC.1:2010 Annex B.4.
constexpr std::uint8_t kMarker = 0xFF, kStartOfImage = 0xD8, kStartOfScan = 0xDA, kEndOfImage = 0xD9,
                       kApplication2 = 0xE2;
constexpr char kICCSegmentName[] = "ICC_PROFILE";  // with its NUL: 12 bytes
constexpr std::size_t kICCSegmentHeader = 14;      // the name, the sequence number, the count
// TIFF 6.0: the ICC profile tag (TIFF/EP, ICC.1 Annex B.5), and a private number no reader knows.
constexpr std::uint16_t kICCProfileTag = 34675, kUnknownTag = 34676;

std::vector<std::uint8_t> TakeFromJPEG(std::vector<std::uint8_t>& bytes) {
    std::map<int, std::vector<std::uint8_t>> pieces;
    std::size_t at = 2;
    while (at + 4 <= bytes.size() && bytes[at] == kMarker) {
        const std::uint8_t marker = bytes[at + 1];
        if (marker == kStartOfImage) {
            at += 2;
            continue;
        }
        if (marker == kStartOfScan || marker == kEndOfImage) break;
        const std::size_t length = std::size_t(bytes[at + 2]) << 8 | bytes[at + 3];
        if (length < 2 || at + 2 + length > bytes.size()) break;
        std::uint8_t* data = bytes.data() + at + 4;
        if (marker == kApplication2 && length >= 2 + kICCSegmentHeader &&
            std::memcmp(data, kICCSegmentName, sizeof kICCSegmentName) == 0) {
            pieces[data[sizeof kICCSegmentName]].assign(data + kICCSegmentHeader, data + length - 2);
            data[0] = 'X';
        }
        at += 2 + length;
    }
    std::vector<std::uint8_t> profile;
    for (const auto& piece : pieces) profile.insert(profile.end(), piece.second.begin(), piece.second.end());
    return profile;
}

std::vector<std::uint8_t> TakeFromTIFF(std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < 8) return {};
    const bool little = bytes[0] == 'I';
    const auto read = [&bytes, little](std::size_t at, int size) {
        std::uint32_t v = 0;
        for (int i = 0; i < size; ++i)
            v |= std::uint32_t(bytes[at + std::size_t(i)]) << (8 * (little ? i : size - 1 - i));
        return v;
    };
    const std::size_t directory = read(4, 4);
    if (directory > bytes.size() - 2) return {};
    const std::size_t entries = read(directory, 2);
    constexpr std::size_t kEntryBytes = 12;
    if (entries > (bytes.size() - directory - 2) / kEntryBytes) return {};
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t entry = directory + 2 + i * kEntryBytes;
        if (read(entry, 2) != kICCProfileTag) continue;
        const std::size_t count = read(entry + 4, 4);
        const std::size_t offset = count <= 4 ? entry + 8 : read(entry + 8, 4);
        std::vector<std::uint8_t> profile;
        if (offset <= bytes.size() && count <= bytes.size() - offset)
            profile.assign(bytes.begin() + std::ptrdiff_t(offset), bytes.begin() + std::ptrdiff_t(offset + count));
        bytes[entry] = std::uint8_t(little ? kUnknownTag & 0xFF : kUnknownTag >> 8);
        bytes[entry + 1] = std::uint8_t(little ? kUnknownTag >> 8 : kUnknownTag & 0xFF);
        return profile;
    }
    return {};
}

}  // namespace

std::vector<std::uint8_t> TakeEmbeddedProfile(ImageFileFormat format, std::vector<std::uint8_t>& bytes) {
    switch (format) {
        case ImageFileFormat::kJPEG:
            return TakeFromJPEG(bytes);
        case ImageFileFormat::kTIFF:
            return TakeFromTIFF(bytes);
        default:
            return {};
    }
}

}  // namespace CSC::imagefiles

// SPDX-License-Identifier: BSD-3-Clause
#include "imagefiles/EmbeddedProfiles.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

namespace CSC::imagefiles {

namespace {

// ITU-T T.81 markers, and the ICC profile segment of ICC.1:2010 Annex B.4.
constexpr std::uint8_t kMarker = 0xFF, kStartOfImage = 0xD8, kStartOfScan = 0xDA, kEndOfImage = 0xD9,
                       kApplication2 = 0xE2;
constexpr char kICCSegmentName[] = "ICC_PROFILE";  // with its NUL: 12 bytes
constexpr std::size_t kICCSegmentHeader = 14;      // the name, the sequence number, the count
// TIFF 6.0: the ICC profile tag (TIFF/EP, ICC.1 Annex B.5), and a private number no reader knows.
constexpr std::uint16_t kICCProfileTag = 34675, kUnknownTag = 34676;

// Markers as libjpeg finds them: bytes before a marker are skipped, 0xFF fill bytes too, and the
// markers without a length (TEM, RST0-7) stand alone.
std::vector<std::uint8_t> TakeFromJPEG(std::vector<std::uint8_t>& bytes) {
    constexpr std::uint8_t kTemporary = 0x01, kFirstRestart = 0xD0, kLastRestart = 0xD7;
    std::map<int, std::vector<std::uint8_t>> pieces;
    std::size_t at = 2;
    while (at + 4 <= bytes.size()) {
        if (bytes[at] != kMarker) {
            ++at;
            continue;
        }
        const std::uint8_t marker = bytes[at + 1];
        if (marker == kMarker) {
            ++at;
            continue;
        }
        if (marker == kStartOfImage || marker == kTemporary || (marker >= kFirstRestart && marker <= kLastRestart)) {
            at += 2;
            continue;
        }
        if (marker == kStartOfScan || marker == kEndOfImage) break;
        const std::size_t length = std::size_t(bytes[at + 2]) << 8 | bytes[at + 3];
        if (length < 2 || at + 2 + length > bytes.size()) break;
        const std::uint8_t* data = bytes.data() + at + 4;
        if (marker == kApplication2 && length >= 2 + kICCSegmentHeader &&
            std::memcmp(data, kICCSegmentName, sizeof kICCSegmentName) == 0) {
            pieces[data[sizeof kICCSegmentName]].assign(data + kICCSegmentHeader, data + length - 2);
        }
        at += 2 + length;
    }
    // Wherever the name stands, so that no segment libjpeg finds, by whatever way, is one.
    for (auto found = bytes.begin(); (found = std::search(found, bytes.end(), kICCSegmentName,
                                                          kICCSegmentName + sizeof kICCSegmentName)) != bytes.end();)
        *found = 'X';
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

bool DPXHeaderFits(const std::vector<std::uint8_t>& bytes) {
    // SMPTE ST 268 generic file header: magic, image offset (4), file size (16), generic (24),
    // industry (28) and user (32) header lengths; "SDPX" is most significant byte first.
    constexpr std::size_t kHeaderFields = 36;
    constexpr std::uint32_t kUndefined = 0xFFFFFFFF;
    if (bytes.size() < kHeaderFields) return false;
    const bool big = bytes[0] == 'S';
    const auto read = [&bytes, big](std::size_t at) {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= std::uint32_t(bytes[at + std::size_t(i)]) << (8 * (big ? 3 - i : i));
        return v;
    };
    const auto length = [&read](std::size_t at) { return std::uint64_t(read(at) == kUndefined ? 0 : read(at)); };
    const std::uint64_t size = bytes.size();
    return length(4) <= size && length(24) + length(28) + length(32) <= size;
}

OpenEXRWindows CheckOpenEXRWindows(const std::vector<std::uint8_t>& bytes, std::uint64_t maxPixels) {
    // OpenEXR file layout: magic, version word (bit 12: several parts), then headers of attributes
    // (name, NUL, type, NUL, 32-bit little-endian size, value), each header ended by a NUL and,
    // with several parts, the list of headers by one more.
    constexpr std::size_t kPreamble = 8;
    constexpr std::uint32_t kMultipartBit = 1u << 12;
    constexpr std::size_t kLongestName = 255;
    constexpr std::size_t kBox2iBytes = 16;
    if (bytes.size() < kPreamble) return OpenEXRWindows::kDamaged;
    const auto read32 = [&bytes](std::size_t at) {
        return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16 |
               std::uint32_t(bytes[at + 3]) << 24;
    };
    const bool multipart = (read32(4) & kMultipartBit) != 0;
    std::size_t at = kPreamble;
    const auto field = [&bytes, &at](std::string& text) {
        const std::size_t end = std::min(bytes.size(), at + kLongestName + 1);
        const auto nul = std::find(bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(end), 0);
        if (nul == bytes.begin() + std::ptrdiff_t(end)) return false;
        text.assign(bytes.begin() + std::ptrdiff_t(at), nul);
        at = std::size_t(nul - bytes.begin()) + 1;
        return true;
    };
    for (;;) {
        bool any = false;
        for (;;) {
            std::string name, type;
            if (!field(name)) return OpenEXRWindows::kDamaged;
            if (name.empty()) break;
            any = true;
            if (!field(type) || bytes.size() - at < 4) return OpenEXRWindows::kDamaged;
            const std::size_t size = read32(at);
            at += 4;
            if (size > bytes.size() - at) return OpenEXRWindows::kDamaged;
            if (name == "dataWindow" && type == "box2i" && size == kBox2iBytes) {
                const auto corner = [&read32, at](std::size_t i) {
                    return std::int64_t(std::int32_t(read32(at + 4 * i)));
                };
                const std::int64_t width = corner(2) - corner(0) + 1, height = corner(3) - corner(1) + 1;
                if (width <= 0 || height <= 0) return OpenEXRWindows::kDamaged;
                if (std::uint64_t(width) * std::uint64_t(height) > maxPixels) return OpenEXRWindows::kTooLarge;
            }
            at += size;
        }
        if (!multipart || !any) return OpenEXRWindows::kFit;
    }
}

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

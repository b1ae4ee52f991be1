// SPDX-License-Identifier: BSD-3-Clause
#include "zelcore.h"

#include <cstring>

namespace zel {

Guid Guid::FromBytes(const std::uint8_t* sixteenBytes) {
    Guid guid;
    if (sixteenBytes) std::memcpy(guid.bytes.data(), sixteenBytes, guid.bytes.size());
    return guid;
}

std::string Guid::ToString() const {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t byte : bytes) {
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 0x0F]);
    }
    return text;
}

bool GuidLess::operator()(const Guid& a, const Guid& b) const {
    return std::memcmp(a.bytes.data(), b.bytes.data(), a.bytes.size()) < 0;
}

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Accepts the registry form with or without braces and hyphens; anything that is not exactly
// 32 hexadecimal digits in the 8-4-4-4-12 layout gives the all-zero Guid, so a typo in a
// constant shows up as a Guid nothing answers to rather than as a near-miss.
Guid GuidFromString(const char* text) {
    Guid guid;
    if (!text) return guid;

    const char* p = text;
    const bool braced = (*p == '{');
    if (braced) ++p;

    static const int kGroupDigits[] = {8, 4, 4, 4, 12};
    std::size_t byteIndex = 0;
    for (int group = 0; group < 5; ++group) {
        if (group > 0) {
            if (*p != '-') return Guid();
            ++p;
        }
        for (int i = 0; i < kGroupDigits[group]; i += 2) {
            const int high = HexValue(p[0]);
            if (high < 0) return Guid();
            const int low = HexValue(p[1]);
            if (low < 0) return Guid();
            guid.bytes[byteIndex++] = static_cast<std::uint8_t>((high << 4) | low);
            p += 2;
        }
    }
    if (braced) {
        if (*p != '}') return Guid();
        ++p;
    }
    if (*p != '\0') return Guid();
    return guid;
}

}  // namespace zel

// SPDX-License-Identifier: BSD-3-Clause
// Shared between the colour-tag and colour-space-utility sources of the media framework.
#pragma once

#include <cstdint>
#include <string>

#include "mediaframework.h"

namespace zel {

struct PredefinedModel {
    const char* name;
    std::int32_t primaries;
    std::int32_t transfer;
    std::int32_t matrix;
    std::uint8_t fullRange;
    std::uint8_t referred;
    std::uint8_t bitDepth;
};

constexpr const char* kACESName = "ACES";
constexpr const char* kNonColorManagedName = "Non Color Managed";
// Tags of "BT.709 RGB Full", but a colour space of its own: float working frames.
constexpr const char* kOR709WorkingIdentifier = "BT.709 RGB Full Working";

const PredefinedModel* FindPredefinedModel(const std::string& name);
// The canonical code text, e.g. "H273 P9 T8 M9 narrow ref2 d10".
std::string CodeTextForTags(const TaggedColorSpace& tags);
bool IsCodeText(const std::string& identifier);

}  // namespace zel

// SPDX-License-Identifier: BSD-3-Clause
// Colour codes (ITU-T H.273) of a colour space.
#pragma once

#include "mediaframework.h"

namespace CSC {

// What a query for a colour space's codes starts from: BT.709 primaries, transfer and matrix,
// 8 bits, both flags clear, not scene referred. The media framework overwrites what it knows.
constexpr zel::SEIColorCodesRec kPresetColorCodes{
    zel::Primaries::kBT709, zel::Transfer::kBT709, zel::Matrix::kBT709, 8, 0, 0, 0};

}  // namespace CSC

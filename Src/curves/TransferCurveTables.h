// SPDX-License-Identifier: BSD-3-Clause
// The curves of a colour space by its transfer code and referred-ness, the gamma rule, and the two
// BT.2100 ICtCp adjustments between scene and display light.
#pragma once

#include <cstdint>

#include "curves/TransferCurve.h"
#include "mediaframework.h"

namespace CSC {

// Fills decode and encode from the scene tables for referred 1, the display tables for referred 0;
// leaves both untouched for referred 2. A code a table lacks leaves that object empty.
void GetTransferCurves(const zel::TaggedColorSpace& tags, TransferCurve& decode, TransferCurve& encode);

TransferCurve DisplayEncodingCurve(std::int32_t transfer);
TransferCurve SceneEncodingCurve(std::int32_t transfer);

// 2.0 for scene-referred tags; otherwise 2.2 for code 4, 2.8 for 5, 2.6 for 17, else 2.4.
float TransferGamma(const zel::TaggedColorSpace& tags);

// ITU-R BT.2100 adjustments for ICtCp: PQ scene light to display light, HLG display to scene,
// and their inverses for decoding.
TransferCurve PqSceneToDisplayAdjustment();
TransferCurve HlgDisplayToSceneAdjustment();
TransferCurve PqDisplayToSceneAdjustment();
TransferCurve HlgSceneToDisplayAdjustment();

}  // namespace CSC

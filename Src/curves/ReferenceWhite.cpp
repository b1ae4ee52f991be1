// SPDX-License-Identifier: BSD-3-Clause
#include "curves/ReferenceWhite.h"

#include <cmath>

#include "curves/TransferCurveTables.h"

namespace CSC {

std::array<float, 3> GetReferenceWhite(const zel::TaggedColorSpace& tags, float luminance) {
    const float gamma = TransferGamma(tags);
    TransferCurve decode, encode;
    GetTransferCurves(tags, decode, encode);
    std::array<float, 3> white = {1.0f, 1.0f, 1.0f};
    if (decode.empty()) return white;

    if (tags.transfer == zel::Transfer::kPQ || tags.transfer == zel::Transfer::kHLG) {
        // The coded white of L cd/m², on the nearest step of a 10-bit narrow-range signal.
        const TransferCurve toCode = DisplayEncodingCurve(tags.transfer);
        if (toCode) {
            white = {luminance, luminance, luminance};
            toCode(white.data(), gamma);
            for (float& w : white) w = std::round(876.0f * w) / 876.0f;
        }
    } else {
        const TransferCurve toCode = zel::GetSupportedColorimetryForTransferCharacteristic(tags.transfer) != 0
                                         ? SceneEncodingCurve(tags.transfer)
                                         : DisplayEncodingCurve(tags.transfer);
        toCode(white.data(), gamma);  // an empty curve throws: no white can be derived
    }
    decode(white.data(), gamma);
    return white;
}

}  // namespace CSC

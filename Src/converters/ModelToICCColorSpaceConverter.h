// SPDX-License-Identifier: BSD-3-Clause
// Converts frames from a model colour space into an ICC colour space: the model's linear
// converter decodes, one matrix with the reference-white scale takes linear RGB to XYZ (D65, white
// at Y = 1), and the engine takes XYZ to the profile. Never ready for a YUV destination.
#pragma once

#include "converters/ICCModelConverter.h"

namespace CSC {

class ModelToICCColorSpaceConverter : public ICCModelConverter {
public:
    explicit ModelToICCColorSpaceConverter(const ConversionRequest& request);

private:
    // The plan of one engine order (A R G B when argb), once the sides are joined.
    void BuildPlan(bool argb, EnginePlan& plan) const;
};

}  // namespace CSC

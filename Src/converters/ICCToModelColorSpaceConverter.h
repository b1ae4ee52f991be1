// SPDX-License-Identifier: BSD-3-Clause
// Converts frames from an ICC colour space into a model colour space: the engine takes the
// profile to XYZ (D65, white at Y = 1), one matrix with the reference-white scale takes XYZ to the
// model's linear RGB, and the model's linear converter encodes.
#pragma once

#include "converters/ICCModelConverter.h"

namespace CSC {

class ICCToModelColorSpaceConverter : public ICCModelConverter {
public:
    explicit ICCToModelColorSpaceConverter(const ConversionRequest& request);

private:
    // The plan of one engine order (A R G B when argb), once the sides are joined.
    void BuildPlan(bool argb, EnginePlan& plan) const;
};

}  // namespace CSC

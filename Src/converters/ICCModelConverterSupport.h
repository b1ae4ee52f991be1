// SPDX-License-Identifier: BSD-3-Clause
// What the ICC-to-model and model-to-ICC converters share besides their data: the model side built
// from tags, primaries and reference white, the engine pixel order chosen by the host, and the
// row step between the engine's A R G B order and the working B G R A order.
#pragma once

#include <cstdint>
#include <memory>

#include "rows/RowPlan.h"
#include "krow.h"
#include "mediaframework.h"
#include "renderer.h"

namespace CSC {
namespace iccmodel {

// An engine order: A R G B floats ("fRGB") for hosts of type 1, else B G R A floats ("BGRA").
struct EngineOrder {
    bool argb;
    zel::PixelFormat format;
    KRO_PackingCode packing;
};
EngineOrder EngineOrderOf(bool argb);
// The order for the current host (asked on every call).
EngineOrder CurrentEngineOrder();

// Tags of a model colour space as its pixel format sees it; an unspecified referred-ness counts as
// display-referred.
std::shared_ptr<zel::TaggedColorSpace> ModelTagsOf(const zel::ColorSpace& colorSpace, zel::PixelFormat format);

// The model side: M (XYZ to RGB when toModel, RGB to XYZ otherwise) times the reference-white
// scale. False when the primaries or the white point are not in the tables.
bool ModelMatrix(const zel::TaggedColorSpace& tags, bool toModel, const zel::ColorManagementSettings& settings,
                 IR::CSMatrix& whiteScale, IR::CSMatrix& conversionMatrix);

// The four floats of every pixel reversed: A R G B back to B G R A.
class ReverseStep : public RowStep {
public:
    void Run(float* pixels, int count) const override;
};

}  // namespace iccmodel
}  // namespace CSC

// What the ICC-to-model and model-to-ICC converters share: the model side built from tags,
// primaries and reference white, and the engine pixel order chosen by the host.
#pragma once

#include <cstdint>
#include <memory>

#include "converters/LinearConverter.h"
#include "krow.h"
#include "mediaframework.h"
#include "renderer.h"

namespace CSC {
namespace iccmodel {

// The engine order for the current host: A R G B floats ("fRGB") for hosts of type 1, else
// B G R A floats ("BGRA").
struct EngineOrder {
    bool argb;
    zel::PixelFormat format;
    KRO_PackingCode packing;
};
EngineOrder CurrentEngineOrder();

// Tags of a model colour space as its pixel format sees it; an unspecified referred-ness counts as
// display-referred.
std::shared_ptr<zel::TaggedColorSpace> ModelTagsOf(const zel::ColorSpace& colorSpace, zel::PixelFormat format);

// The model side: M (XYZ to RGB when toModel, RGB to XYZ otherwise) times the reference-white
// scale. False when the primaries or the white point are not in the tables.
bool ModelMatrix(const zel::TaggedColorSpace& tags, bool toModel, const zel::ColorManagementSettings& settings,
                 IR::CSMatrix& whiteScale, IR::CSMatrix& conversionMatrix);

}  // namespace iccmodel
}  // namespace CSC

// SPDX-License-Identifier: BSD-3-Clause
#include "converters/ICCModelConverterSupport.h"

#include <algorithm>
#include <array>

#include "curves/ColorTagTables.h"
#include "curves/ReferenceWhite.h"
#include "qex.h"

namespace CSC {
namespace iccmodel {

// The format and the packing of one order describe the same memory layout and have to change
// together: the first is for the renderer's frames, the second for the engine call.
EngineOrder EngineOrderOf(bool argb) {
    if (argb) return {true, zel::kPixelFormat_ARGB_4444_32f, KROW::kPacking_fRGB};
    return {false, zel::kPixelFormat_BGRA_4444_32f, KROW::kPacking_BGRA};
}

EngineOrder CurrentEngineOrder() {
    return EngineOrderOf(QEX::GetApplicationType() == QEX::ApplicationType::kArgbEngine);
}

std::shared_ptr<zel::TaggedColorSpace> ModelTagsOf(const zel::ColorSpace& colorSpace, zel::PixelFormat format) {
    // The identifier is read after synchronizing with the pixel format, so the tags can differ
    // from those of the colour space as passed in.
    const zel::ColorSpace synchronized = zel::SynchronizeColorSpaceWithPixelFormat(colorSpace, format);
    auto tags = std::make_shared<zel::TaggedColorSpace>(zel::TaggedColorSpaceFromID(synchronized.identifier));
    if (tags->referred == zel::Referred::kUnspecified) tags->referred = zel::Referred::kDisplay;
    return tags;
}

bool ModelMatrix(const zel::TaggedColorSpace& tags, bool toModel, const zel::ColorManagementSettings& settings,
                 IR::CSMatrix& whiteScale, IR::CSMatrix& conversionMatrix) {
    const float* primaries = GetPrimaries(tags);
    const float* white = GetWhitePoint(tags);
    if (!primaries || !white) return false;
    IR::CustomColorSpace space(primaries, 6, white, 2, tags.primaries != zel::Primaries::kCIEXYZ);
    space.CalculateMatrices();
    const IR::CSMatrix& m = toModel ? space.XYZToRGB() : space.RGBToXYZ();

    const std::array<float, 3> reference = GetReferenceWhite(tags, settings.GetGraphicsWhiteLuminance().value);
    // One zero component is enough to drop the scale for all three. Towards XYZ a zero would
    // divide by zero, and towards the model it would wipe out a channel.
    if (reference[0] != 0.0f && reference[1] != 0.0f && reference[2] != 0.0f) {
        // The two directions are reciprocal: a reference of 2, 2, 2 gives a diagonal of 2 towards
        // the model and 0.5 out of it, so a round trip cancels.
        whiteScale = toModel ? IR::CSMatrix(reference[0], reference[1], reference[2])
                             : IR::CSMatrix(1.0f / reference[0], 1.0f / reference[1], 1.0f / reference[2]);
    } else {
        whiteScale = IR::CSMatrix(1.0f);
    }
    // The scale is the right-hand factor in both directions. The order matters whenever the three
    // reference values differ, since the matrix is not diagonal in general.
    conversionMatrix = m * whiteScale;
    return true;
}

void ReverseStep::Run(float* pixels, int count) const {
    // The count is in pixels, four floats each. For example 1, 0.2, 0.4, 0.6 (A R G B) becomes
    // 0.6, 0.4, 0.2, 1 (B G R A). Reversing twice restores the pixel.
    for (int i = 0; i < count; ++i) std::reverse(pixels + 4 * i, pixels + 4 * i + 4);
}

}  // namespace iccmodel
}  // namespace CSC

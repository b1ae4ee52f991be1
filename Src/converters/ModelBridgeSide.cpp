// SPDX-License-Identifier: BSD-3-Clause
#include "converters/ModelBridgeSide.h"

#include <array>
#include <cstdint>

#include "converters/ICCModelConverterSupport.h"
#include "curves/Bt2390Eetf.h"
#include "curves/ColorTagTables.h"
#include "curves/ReferenceWhite.h"
#include "rows/RowSteps.h"
#include "rows/ToneMapSteps.h"

namespace CSC {
namespace {

namespace P = zel::Primaries;
namespace T = zel::Transfer;
namespace M = zel::Matrix;
namespace R = zel::Referred;

bool IsYuv(zel::PixelFormat format) { return (format.properties & zel::pixelprops::kYUV) != 0; }
bool IsHdrTransfer(std::int32_t transfer) { return transfer == T::kPQ || transfer == T::kHLG; }

// Linear RGB of tags to CIE XYZ D65 (or back, toModel), with the reference white at Y = 1: Bradford
// adaptation from the space's own white (for white-adapted spaces, as the model converters join
// spaces), then the BT.709 primaries' matrix, whose white is D65. False when the primaries or the
// white are unknown.
bool XYZMatrix(const zel::TaggedColorSpace& tags, bool toModel, float graphicsWhite, IR::CSMatrix& matrix) {
    const float* primaries = GetPrimaries(tags);
    const float* white = GetWhitePoint(tags);
    if (!primaries || !white) return false;
    const IR::CustomColorSpace space(primaries, 6, white, 2, tags.primaries != P::kCIEXYZ);
    const IR::ColorSpace& d65 = IR::ColorSpace::WorkingSpace(0);
    const std::array<float, 3> reference = GetReferenceWhite(tags, graphicsWhite);
    const bool scaled = reference[0] != 0.0f && reference[1] != 0.0f && reference[2] != 0.0f;
    if (toModel) {
        const IR::CSMatrix toRGB = IR::ColorSpace::CalculateConversionMatrix(d65, space) * d65.XYZToRGB();
        matrix = scaled ? IR::CSMatrix(reference[0], reference[1], reference[2]) * toRGB : toRGB;
    } else {
        const IR::CSMatrix toXYZ = d65.RGBToXYZ() * IR::ColorSpace::CalculateConversionMatrix(space, d65);
        matrix = scaled ? toXYZ * IR::CSMatrix(1.0f / reference[0], 1.0f / reference[1], 1.0f / reference[2]) : toXYZ;
    }
    return true;
}

std::shared_ptr<LinearConverter> LinearSide(const zel::TaggedColorSpace& tags, zel::PixelFormat format,
                                            const zel::ColorSpace& colorSpace, int direction) {
    if (!IsYuv(format) && colorSpace.isLinear) return nullptr;
    return std::make_shared<LinearConverter>(tags, format, colorSpace.isLinear != 0, direction);
}

bool Ready(const std::shared_ptr<LinearConverter>& linear) { return !linear || linear->IsReady(); }

}  // namespace

bool ToneMapApplies(const ConversionRequest& request) {
    if (request.options.toneMapping != ToneMapping::kBT2390 || !request.source.IsModel()) return false;
    const std::shared_ptr<zel::TaggedColorSpace> source = iccmodel::ModelTagsOf(request.source, request.sourceFormat);
    if (!IsHdrTransfer(source->transfer)) return false;
    if (!request.destination.IsModel()) return request.destination.IsICC() || request.destination.IsOCIO();
    return !IsHdrTransfer(iccmodel::ModelTagsOf(request.destination, request.destinationFormat)->transfer);
}

ModelBridgeSide ModelSourceSide(const ConversionRequest& request) {
    ModelBridgeSide side;
    side.tags = iccmodel::ModelTagsOf(request.source, request.sourceFormat);
    const float graphicsWhite = request.settings.GetGraphicsWhiteLuminance().value;
    if (!ToneMapApplies(request)) {
        side.linear = LinearSide(*side.tags, request.sourceFormat, request.source, LinearConverter::kDecode);
        side.ready = XYZMatrix(*side.tags, false, graphicsWhite, side.matrix) && Ready(side.linear);
        return side;
    }

    // The EETF works on display light: the source is decoded as display-referred, and whatever it
    // codes goes through R'G'B' PQ codes of that light, which the rest of the side then decodes.
    zel::TaggedColorSpace& display = *side.tags;
    display.referred = R::kDisplay;
    zel::TaggedColorSpace pq = display;
    pq.transfer = T::kPQ;
    const zel::PixelFormat rgb = zel::kPixelFormat_BGRA_4444_32f;
    const bool codes = display.matrix != M::kICtCp && !request.source.isLinear;
    const bool codedPQ = display.transfer == T::kPQ && codes;
    // HLG codes: decoded through the OOTF and coded in PQ in one vector pass, where there is one.
    const bool hlgToPQ = display.transfer == T::kHLG && codes && HlgToPqStep::Possible();
    if (codedPQ || hlgToPQ) {
        // YUV to R'G'B' first; the samples stay codes. HLG's format is refused where its decoding
        // would refuse it.
        if (IsYuv(request.sourceFormat) || hlgToPQ) {
            const LinearConverter yuv(display, request.sourceFormat, true, LinearConverter::kDecode);
            if (!yuv.IsReady()) return side;
            side.beforeCurve.Append(yuv.Steps());
        }
        if (hlgToPQ) side.beforeCurve.Add<HlgToPqStep>();
    } else {
        // HLG through its OOTF, ICtCp through its LMS matrices, linear samples as they are: display
        // light in cd/m², then coded in PQ.
        const std::shared_ptr<LinearConverter> decode = std::make_shared<LinearConverter>(
            display, request.sourceFormat, request.source.isLinear != 0, LinearConverter::kDecode);
        if (!decode->IsReady()) return side;
        side.beforeCurve.Append(decode->Steps());
        side.beforeCurve.Add<CurveStep>(CurveRunner(TransferCurveForId(CurveId::kPqInverseEotf), decode->gamma()));
    }
    // The peak lands where the rest of the side puts the graphics white, times the headroom.
    const float targetPeak = GetReferenceWhite(pq, graphicsWhite)[1] * kSDRHeadroom;
    const Bt2390Eetf eetf(EffectiveSourcePeak(request.options), targetPeak);
    if (!eetf.IsIdentity()) side.beforeCurve.Add<EetfStep>(eetf);
    side.linear = std::make_shared<LinearConverter>(pq, rgb, false, LinearConverter::kDecode);
    side.tags = std::make_shared<zel::TaggedColorSpace>(pq);
    side.ready = XYZMatrix(pq, false, graphicsWhite, side.matrix) && side.linear->IsReady();
    return side;
}

ModelBridgeSide ModelDestinationSide(const ConversionRequest& request) {
    ModelBridgeSide side;
    side.tags = iccmodel::ModelTagsOf(request.destination, request.destinationFormat);
    const float graphicsWhite = request.settings.GetGraphicsWhiteLuminance().value;
    side.linear = LinearSide(*side.tags, request.destinationFormat, request.destination, LinearConverter::kEncode);
    side.ready = XYZMatrix(*side.tags, true, graphicsWhite, side.matrix) && Ready(side.linear);
    if (!side.ready || !ToneMapApplies(request)) return side;

    // The target's gamut: from black to its reference white times the headroom, per channel.
    side.clips = true;
    side.clipHigh = GetReferenceWhite(*side.tags, graphicsWhite)[1] * kSDRHeadroom;
    float black[4] = {side.clipLow, side.clipLow, side.clipLow, 1.0f};
    float peak[4] = {side.clipHigh, side.clipHigh, side.clipHigh, 1.0f};
    if (side.linear && !IsYuv(request.destinationFormat)) {
        side.linear->ConvertPixel(black);
        side.linear->ConvertPixel(peak);
    }
    side.codedClipLow = black[0];
    side.codedClipHigh = peak[0];
    return side;
}

}  // namespace CSC

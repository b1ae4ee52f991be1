// SPDX-License-Identifier: BSD-3-Clause
// The model side of a composed conversion: coded samples of a model colour space to CIE XYZ with
// the D65 white, where Y = 1 is the colour space's reference white for the graphics white (the
// white the model converters scale between), or back. A source side may roll its highlights off
// with the BT.2390 EETF on the way.
#pragma once

#include <memory>

#include "converters/ConversionRequest.h"
#include "rows/LinearConverter.h"
#include "rows/RowPlan.h"
#include "mediaframework.h"
#include "renderer.h"

namespace CSC {

struct ModelBridgeSide {
    std::shared_ptr<zel::TaggedColorSpace> tags;
    // Source side only: steps on the coded samples before the curve (YUV to R'G'B', the tone map).
    RowPlan beforeCurve;
    // The side's decoding (source) or encoding (destination); null for linear RGB samples.
    std::shared_ptr<LinearConverter> linear;
    // Source: linear RGB to XYZ D65. Destination: XYZ D65 to linear RGB.
    IR::CSMatrix matrix{1.0f};
    // Destination side of a tone map: the bounds of the target's gamut, in linear light, and (for
    // R'G'B' destinations) the same bounds coded.
    bool clips = false;
    float clipLow = 0.0f;
    float clipHigh = 1.0f;
    float codedClipLow = 0.0f;
    float codedClipHigh = 1.0f;
    // The primaries and white are known and the side's converter, if any, is ready.
    bool ready = false;
};

// Whether the request's tone map changes anything: a BT.2390 tone map from a PQ or HLG model
// colour space to a colour space that is neither (a model one of another transfer, or another
// kind).
bool ToneMapApplies(const ConversionRequest& request);

// The source side of request (a model colour space), tone mapped when ToneMapApplies.
ModelBridgeSide ModelSourceSide(const ConversionRequest& request);
// The destination side of request (a model colour space), clipping to its gamut when the request
// tone maps.
ModelBridgeSide ModelDestinationSide(const ConversionRequest& request);

}  // namespace CSC

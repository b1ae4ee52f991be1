// The curve function object, the gamma rule and the ICtCp adjustments.
#include "converters/TransferFunctions.h"

#include <boost/function/function_base.hpp>

#include "converters/TransferCurves.h"

namespace CSC {

// Turns a curve id into a callable curve and runs it on one pixel, changing its channels in place.
// TransferCurveForId pairs an id with a plain function, wrapping one-channel formulas in
// EachChannel; the call operator then runs that function with the gamma it is given, which the PQ,
// HLG and log curves ignore. An empty curve throws instead of calling through a null pointer.
// TransferGamma picks the exponent, and the last four functions return the curves that move
// between scene and display light.
void TransferCurve::operator()(float* channels, float gamma) const {
    if (!function_) boost::throw_exception(boost::bad_function_call());
    function_(channels, gamma);
}

TransferCurve TransferCurveForId(CurveId id) {
    using namespace curves;
    switch (id) {
        case CurveId::kNone: return {};
        // Identity is a real function that does nothing, so this curve is not empty and can be
        // called, unlike the one for kNone.
        case CurveId::kIdentity: return {Identity, id};
        case CurveId::kPowerDecode: return {EachChannel<PowerDecode>, id};
        case CurveId::kPowerEncode: return {EachChannel<PowerEncode>, id};
        case CurveId::kSt428Decode: return {EachChannel<St428Decode>, id};
        case CurveId::kSt428Encode: return {EachChannel<St428Encode>, id};
        case CurveId::kSrgbDecode: return {EachChannel<SrgbDecode>, id};
        case CurveId::kSrgbEncode: return {EachChannel<SrgbEncode>, id};
        case CurveId::kPqEotf: return {PqEotf3, id};
        case CurveId::kPqInverseEotf: return {PqInverseEotf3, id};
        case CurveId::kPqSceneDecode: return {PqSceneDecode3, id};
        case CurveId::kPqSceneEncode: return {PqSceneEncode3, id};
        case CurveId::kPqOotf: return {PqOotf3, id};
        // The OOTF scales all three channels by one factor taken from their weighted sum, so the
        // display HLG curves work on whole pixels, in B, G, R order, and cannot go through
        // EachChannel.
        case CurveId::kHlgDisplayDecode: return {HlgDisplayDecode3, id};
        case CurveId::kHlgDisplayEncode: return {HlgDisplayEncode3, id};
        case CurveId::kHlgInverseOetf: return {HlgInverseOetf3, id};
        case CurveId::kHlgOetf: return {HlgOetf3, id};
        case CurveId::kHlgInverseOotf: return {HlgInverseOotf3, id};
        case CurveId::kSLog2Decode: return {EachChannel<SLog2Decode>, id};
        case CurveId::kSLog2Encode: return {EachChannel<SLog2Encode>, id};
        case CurveId::kSLog3Decode: return {EachChannel<SLog3Decode>, id};
        case CurveId::kSLog3Encode: return {EachChannel<SLog3Encode>, id};
        case CurveId::kVLogDecode: return {EachChannel<VLogDecode>, id};
        case CurveId::kVLogEncode: return {EachChannel<VLogEncode>, id};
        case CurveId::kCanonLog2Decode: return {EachChannel<CanonLog2Decode>, id};
        case CurveId::kCanonLog2Encode: return {EachChannel<CanonLog2Encode>, id};
        case CurveId::kCanonLog3Decode: return {EachChannel<CanonLog3Decode>, id};
        case CurveId::kCanonLog3Encode: return {EachChannel<CanonLog3Encode>, id};
        case CurveId::kCanonLogDecode: return {EachChannel<CanonLogDecode>, id};
        case CurveId::kCanonLogEncode: return {EachChannel<CanonLogEncode>, id};
        case CurveId::kPqInverseOotf: return {PqInverseOotf3, id};
        case CurveId::kHlgOotf: return {HlgOotf3, id};
    }
    // Reached only by a value outside the enumerators; with no default case above, compilers can
    // warn when a new id has no line.
    return {};
}

float TransferGamma(const zel::TaggedColorSpace& tags) {
    if (tags.referred == 1) return 2.0f;
    switch (tags.transfer) {
        case 4: return 2.2f;   // BT.470 System M
        case 5: return 2.8f;   // BT.470 System B, G
        case 17: return 2.6f;  // SMPTE ST 428-1
        default: return 2.4f;  // ITU-R BT.1886
    }
}

// Scene light of 1.0 becomes about 10000 cd/m², the PQ peak.
TransferCurve PqSceneToDisplayAdjustment() { return TransferCurveForId(CurveId::kPqOotf); }
TransferCurve HlgDisplayToSceneAdjustment() { return TransferCurveForId(CurveId::kHlgInverseOotf); }
TransferCurve PqDisplayToSceneAdjustment() { return TransferCurveForId(CurveId::kPqInverseOotf); }
TransferCurve HlgSceneToDisplayAdjustment() { return TransferCurveForId(CurveId::kHlgOotf); }

}  // namespace CSC

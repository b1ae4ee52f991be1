// Transfer curves as values: the curve tables keyed by transfer code, the gamma rule, the two
// BT.2100 ICtCp adjustments and the reference white.
#pragma once

#include <array>
#include <cstdint>

#include "mediaframework.h"

namespace CSC {

// Which curve a TransferCurve holds, so that batch kernels can pick a vectorised loop once per
// row instead of calling through a pointer per pixel.
enum class CurveId : std::uint8_t {
    kNone = 0,
    kIdentity,
    kPowerDecode,
    kPowerEncode,
    kSt428Decode,
    kSt428Encode,
    kSrgbDecode,
    kSrgbEncode,
    kPqEotf,
    kPqInverseEotf,
    kPqSceneDecode,
    kPqSceneEncode,
    kPqOotf,
    kHlgDisplayDecode,
    kHlgDisplayEncode,
    kHlgInverseOetf,
    kHlgOetf,
    kHlgInverseOotf,
    kSLog2Decode,
    kSLog2Encode,
    kSLog3Decode,
    kSLog3Encode,
    kVLogDecode,
    kVLogEncode,
    kCanonLog2Decode,
    kCanonLog2Encode,
    kCanonLog3Decode,
    kCanonLog3Encode,
    kCanonLogDecode,
    kCanonLogEncode,
    kPqInverseOotf,
    kHlgOotf,
};

// Channels 0 to 2 of one working pixel, replaced in place; the gamma is read by the power, sRGB
// and ST 428 curves only.
using TransferCurveFunction = void (*)(float* channels, float gamma);

// A function object holding one curve, or none. Calling an empty one throws
// boost::bad_function_call ("call to empty boost::function").
class TransferCurve {
public:
    TransferCurve() = default;
    TransferCurve(TransferCurveFunction function, CurveId id) : function_(function), id_(function ? id : CurveId::kNone) {}

    void operator()(float* channels, float gamma) const;
    bool empty() const { return function_ == nullptr; }
    explicit operator bool() const { return function_ != nullptr; }
    CurveId id() const { return id_; }
    TransferCurveFunction function() const { return function_; }

    friend bool operator==(const TransferCurve& a, const TransferCurve& b) { return a.function_ == b.function_; }
    friend bool operator!=(const TransferCurve& a, const TransferCurve& b) { return !(a == b); }

private:
    TransferCurveFunction function_ = nullptr;
    CurveId id_ = CurveId::kNone;
};

// The curve object of an id (the empty one for kNone).
TransferCurve TransferCurveForId(CurveId id);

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

// The linear value a colour space gives to its white for a graphics white of luminance cd/m²;
// PQ and HLG whites are quantised to the 876 steps of a 10-bit narrow-range signal.
// Throws boost::bad_function_call when the tags decode but have no encoding curve to derive it.
std::array<float, 3> GetReferenceWhite(const zel::TaggedColorSpace& tags, float luminance);

}  // namespace CSC

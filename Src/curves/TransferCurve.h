// SPDX-License-Identifier: BSD-3-Clause
// A transfer curve as a value, and the one catalogue of every curve the tables can hold.
#pragma once

#include <cstdint>
#include <limits>

#include "lightlimits.h"

namespace CSC {

// Linear light inside a conversion stays within plus or minus zel::kLightLimit (2^32): every
// curve's domain keeps its light side there (see CurveDomain). The matrices between two curves
// (primaries, reference white, YUV, LMS) multiply by less than 10^6, so nothing computed on the
// way comes near the largest float (3.4e38), and an infinity, or NaN from one, cannot arise.
using zel::kLightLimit;

// The inputs a curve is defined on. A value outside is taken to the nearer edge before the curve
// runs (an infinity too); NaN stays NaN. Encoding curves take linear light within kLightLimit;
// decoding curves take the codes of that light, up to the last float whose light is within it;
// the adjustments between scene and display light take what they map within it.
struct CurveDomain {
    float low;
    float high;
};

// Every float: the domain of a curve of the caller's own, which is not limited.
constexpr CurveDomain kEveryFloat = {-std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};

// Channels 0 to 2 of one working pixel into the domain (NaN passes).
inline void LimitToDomain(float* channels, const CurveDomain& domain) {
    for (int c = 0; c < 3; ++c) {
        float v = channels[c];
        if (v < domain.low) v = domain.low;
        if (v > domain.high) v = domain.high;
        channels[c] = v;
    }
}

// Which catalogue curve a TransferCurve holds.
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
    kCount
};

// Channels 0 to 2 of one working pixel, replaced in place; the gamma is read by the power, sRGB
// and ST 428 curves only.
using TransferCurveFunction = void (*)(float* channels, float gamma);
// The same over count working pixels (four floats each, 16 bytes apart), each first taken into the
// curve's domain.
using PixelsKernel = void (*)(float* pixels, int count, float gamma, const CurveDomain& domain);

// The vectorised formula families: a catalogue curve with one of these has a vector kernel
// (TransferKernels), which gives the floats of its scalar function within one unit in the last
// place.
enum class VectorCurve : std::uint8_t {
    kNone = 0,
    kSkip,  // the identity: only its domain to apply
    kPowerDecode,
    kPowerEncode,
    kSrgbDecode,
    kSrgbEncode,
    kPqEotf,
    kPqInverseEotf,
    kCount
};

// One curve of the catalogue. Everything that runs a curve comes from its entry: the curve object
// takes the input into the domain and calls the scalar function, a batch runs the portable loop
// or the vector kernel with the domain.
struct CurveEntry {
    CurveId id;
    TransferCurveFunction scalar;
    PixelsKernel portable;
    VectorCurve vector;
    CurveDomain domain;
};

// The entry of an id (kNone has no functions, and every float as its domain).
const CurveEntry& CurveEntryOf(CurveId id);

// A function object holding one curve, or none: a call takes the channels into the curve's domain
// and runs its function. Calling an empty one throws boost::bad_function_call ("call to empty
// boost::function").
class TransferCurve {
public:
    TransferCurve() = default;
    // A curve of the caller's own passes kNone: batches then call its function pixel by pixel, on
    // every float.
    TransferCurve(TransferCurveFunction function, CurveId id)
        : function_(function), id_(function ? id : CurveId::kNone) {}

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

// The curve object of a catalogue id (the empty one for kNone).
TransferCurve TransferCurveForId(CurveId id);

}  // namespace CSC

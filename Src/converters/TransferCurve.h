// A transfer curve as a value, and the one catalogue of every curve the tables can hold.
#pragma once

#include <cstdint>

namespace CSC {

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
// The same over count working pixels (four floats each, 16 bytes apart).
using PixelsKernel = void (*)(float* pixels, int count, float gamma);

// The vectorised formula families: a catalogue curve with one of these has a vector kernel
// (TransferKernels), which gives the floats of its scalar function within one unit in the last
// place.
enum class VectorCurve : std::uint8_t {
    kNone = 0,
    kSkip,  // the identity: nothing to compute
    kPowerDecode,
    kPowerEncode,
    kSrgbDecode,
    kSrgbEncode,
    kPqEotf,
    kPqInverseEotf,
};

// One curve of the catalogue. Everything that runs a curve comes from its entry: the curve object
// calls its scalar function, a batch runs its portable loop or its vector kernel. A domain for a
// curve (an input clamp, an output saturation) is therefore one more column of this entry.
struct CurveEntry {
    CurveId id;
    TransferCurveFunction scalar;
    PixelsKernel portable;
    VectorCurve vector;
};

// The entry of an id (kNone has no functions).
const CurveEntry& CurveEntryOf(CurveId id);

// A function object holding one curve, or none. Calling an empty one throws
// boost::bad_function_call ("call to empty boost::function").
class TransferCurve {
public:
    TransferCurve() = default;
    // A curve of the caller's own passes kNone: batches then call its function pixel by pixel.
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

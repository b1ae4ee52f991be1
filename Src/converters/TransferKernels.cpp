#include "converters/TransferKernels.h"

#include <boost/function/function_base.hpp>

#include "converters/TransferCurves.h"

namespace CSC {
namespace {

// Pixels per pass through the vector kernels; the three channels are gathered into one
// contiguous block so that every vector lane does useful work.
constexpr int kBlockPixels = 128;

template <void (*F)(float*, float)>
void EachPixel(float* pixels, int count, float gamma) {
    for (int i = 0; i < count; ++i) F(pixels + 4 * i, gamma);
}

bool Vectorised(CurveId id, float* pixels, int count, float gamma) {
    float values[3 * kBlockPixels];
    for (int start = 0; start < count; start += kBlockPixels) {
        const int n = count - start < kBlockPixels ? count - start : kBlockPixels;
        float* p = pixels + 4 * start;
        for (int i = 0; i < n; ++i) {
            values[3 * i] = p[4 * i];
            values[3 * i + 1] = p[4 * i + 1];
            values[3 * i + 2] = p[4 * i + 2];
        }
        if (!kernels::ApplyToValues(id, values, 3 * n, gamma)) return false;  // decided on the first block
        for (int i = 0; i < n; ++i) {
            p[4 * i] = values[3 * i];
            p[4 * i + 1] = values[3 * i + 1];
            p[4 * i + 2] = values[3 * i + 2];
        }
    }
    return true;
}

}  // namespace

void ApplyTransferCurveToPixels(const TransferCurve& curve, float* pixels, int count, float gamma) {
    using namespace curves;
    if (curve.empty()) boost::throw_exception(boost::bad_function_call());
    if (count <= 0) return;
    switch (curve.id()) {
        case CurveId::kIdentity: return;
        case CurveId::kPowerDecode:
        case CurveId::kPowerEncode:
        case CurveId::kSrgbDecode:
        case CurveId::kSrgbEncode:
        case CurveId::kPqEotf:
        case CurveId::kPqInverseEotf:
            if (Vectorised(curve.id(), pixels, count, gamma)) return;
            break;
        default: break;
    }
    switch (curve.id()) {
        case CurveId::kPowerDecode: return EachPixel<EachChannel<PowerDecode>>(pixels, count, gamma);
        case CurveId::kPowerEncode: return EachPixel<EachChannel<PowerEncode>>(pixels, count, gamma);
        case CurveId::kSt428Decode: return EachPixel<EachChannel<St428Decode>>(pixels, count, gamma);
        case CurveId::kSt428Encode: return EachPixel<EachChannel<St428Encode>>(pixels, count, gamma);
        case CurveId::kSrgbDecode: return EachPixel<EachChannel<SrgbDecode>>(pixels, count, gamma);
        case CurveId::kSrgbEncode: return EachPixel<EachChannel<SrgbEncode>>(pixels, count, gamma);
        case CurveId::kPqEotf: return EachPixel<PqEotf3>(pixels, count, gamma);
        case CurveId::kPqInverseEotf: return EachPixel<PqInverseEotf3>(pixels, count, gamma);
        case CurveId::kPqSceneDecode: return EachPixel<PqSceneDecode3>(pixels, count, gamma);
        case CurveId::kPqSceneEncode: return EachPixel<PqSceneEncode3>(pixels, count, gamma);
        case CurveId::kPqOotf: return EachPixel<PqOotf3>(pixels, count, gamma);
        case CurveId::kHlgDisplayDecode: return EachPixel<HlgDisplayDecode3>(pixels, count, gamma);
        case CurveId::kHlgDisplayEncode: return EachPixel<HlgDisplayEncode3>(pixels, count, gamma);
        case CurveId::kHlgInverseOetf: return EachPixel<HlgInverseOetf3>(pixels, count, gamma);
        case CurveId::kHlgOetf: return EachPixel<HlgOetf3>(pixels, count, gamma);
        case CurveId::kHlgInverseOotf: return EachPixel<HlgInverseOotf3>(pixels, count, gamma);
        case CurveId::kSLog2Decode: return EachPixel<EachChannel<SLog2Decode>>(pixels, count, gamma);
        case CurveId::kSLog2Encode: return EachPixel<EachChannel<SLog2Encode>>(pixels, count, gamma);
        case CurveId::kSLog3Decode: return EachPixel<EachChannel<SLog3Decode>>(pixels, count, gamma);
        case CurveId::kSLog3Encode: return EachPixel<EachChannel<SLog3Encode>>(pixels, count, gamma);
        case CurveId::kVLogDecode: return EachPixel<EachChannel<VLogDecode>>(pixels, count, gamma);
        case CurveId::kVLogEncode: return EachPixel<EachChannel<VLogEncode>>(pixels, count, gamma);
        case CurveId::kCanonLog2Decode: return EachPixel<EachChannel<CanonLog2Decode>>(pixels, count, gamma);
        case CurveId::kCanonLog2Encode: return EachPixel<EachChannel<CanonLog2Encode>>(pixels, count, gamma);
        case CurveId::kCanonLog3Decode: return EachPixel<EachChannel<CanonLog3Decode>>(pixels, count, gamma);
        case CurveId::kCanonLog3Encode: return EachPixel<EachChannel<CanonLog3Encode>>(pixels, count, gamma);
        case CurveId::kCanonLogDecode: return EachPixel<EachChannel<CanonLogDecode>>(pixels, count, gamma);
        case CurveId::kCanonLogEncode: return EachPixel<EachChannel<CanonLogEncode>>(pixels, count, gamma);
        case CurveId::kPqInverseOotf: return EachPixel<PqInverseOotf3>(pixels, count, gamma);
        case CurveId::kHlgOotf: return EachPixel<HlgOotf3>(pixels, count, gamma);
        case CurveId::kIdentity: return;
        case CurveId::kNone: break;
    }
    // A curve object from outside the tables: call it as it is.
    for (int i = 0; i < count; ++i) curve(pixels + 4 * i, gamma);
}

}  // namespace CSC

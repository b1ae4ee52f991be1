/*
 * Runs transfer curves over rows of four-float pixels, choosing the code once per curve and gamma
 * instead of once per pixel. A CurveRunner settles on a vector kernel, the catalogue's portable
 * loop or the caller's own function when it is built, and its call operator just runs that choice.
 * Two runners that both hold vector kernels can be joined with a matrix into one fused pass. A
 * process-wide switch turns vector kernels off for runners built afterwards.
 */
#include "converters/TransferKernels.h"

#include <atomic>
#include <boost/function/function_base.hpp>

#include "converters/VectorKernels.h"

namespace CSC {
namespace kernels {
namespace {

std::atomic<bool> gScalarForced{false};

// The vector kernels take the power of a float with an exponent in [0.15, 10]; every gamma of
// the tables is well inside that.
bool VectorFormSupports(VectorCurve curve, float gamma) {
    switch (curve) {
        case VectorCurve::kPowerDecode:
        case VectorCurve::kPowerEncode:
        case VectorCurve::kSrgbDecode:
        case VectorCurve::kSrgbEncode:
            // The encode forms raise to 1/gamma, so the range is symmetric under inversion: gamma
            // 6 gives 0.167 and gamma 1/6 gives 6, both inside the limits. A NaN gamma fails both
            // tests and gets the portable loop.
            return gamma >= 1.0f / 6.0f && gamma <= 6.0f;
        default:
            return true;
    }
}

bool HasAvx2() {
#if defined(CSC_HAVE_VECTOR_KERNELS)
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
#else
    return false;
#endif
}

bool HasAvx512() {
#if defined(CSC_HAVE_VECTOR_KERNELS)
    static const bool has = HasAvx2() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
                            __builtin_cpu_supports("avx512vl");
    return has;
#else
    return false;
#endif
}

bool VectorsUsable(VectorCurve curve, float gamma) {
    return curve != VectorCurve::kNone && !ScalarKernelsForced() && HasAvx2() && VectorFormSupports(curve, gamma);
}

// The widest instruction set of the processor that has kernels.
PixelsKernel VectorKernelOf(VectorCurve curve) {
    return HasAvx512() ? avx512::CurveKernel(curve) : avx2::CurveKernel(curve);
}
FusedKernel FusedKernelOf(VectorCurve decode, VectorCurve encode) {
    return HasAvx512() ? avx512::FusedKernelFor(decode, encode) : avx2::FusedKernelFor(decode, encode);
}

}  // namespace

// Relaxed order is enough because the flag publishes no other data.
void UseScalarKernels(bool scalar) { gScalarForced.store(scalar, std::memory_order_relaxed); }
bool ScalarKernelsForced() { return gScalarForced.load(std::memory_order_relaxed); }

}  // namespace kernels

CurveRunner::CurveRunner(const TransferCurve& curve, float gamma) : gamma_(gamma) {
    if (curve.id() == CurveId::kNone) {
        own_ = curve.function();
        return;
    }
    const CurveEntry& entry = CurveEntryOf(curve.id());
    kernel_ = entry.portable;
    if (!kernels::VectorsUsable(entry.vector, gamma)) return;
    if (const PixelsKernel vector = kernels::VectorKernelOf(entry.vector)) {
        kernel_ = vector;
        // Set only together with the vector kernel, since Possible reads it to tell whether this
        // runner may be fused.
        vector_ = entry.vector;
    }
}

void CurveRunner::operator()(float* pixels, int count) const {
    if (kernel_) {
        kernel_(pixels, count, gamma_);
    } else if (own_) {
        for (int i = 0; i < count; ++i) own_(pixels + 4 * i, gamma_);
    } else {
        boost::throw_exception(boost::bad_function_call());
    }
}

bool FusedCurveMatrixCurve::Possible(const CurveRunner& decode, const CurveRunner& encode) {
    return decode.vector() != VectorCurve::kNone && encode.vector() != VectorCurve::kNone &&
           kernels::FusedKernelOf(decode.vector(), encode.vector()) != nullptr;
}

// Requires Possible to have returned true for the same runners: the kernel is stored as looked up
// and called without a null check.
FusedCurveMatrixCurve::FusedCurveMatrixCurve(const CurveRunner& decode, const IR::CSMatrix& matrix,
                                             const CurveRunner& encode)
    : kernel_(kernels::FusedKernelOf(decode.vector(), encode.vector())),
      decodeGamma_(decode.gamma()),
      matrix_(matrix),
      encodeGamma_(encode.gamma()) {}

void FusedCurveMatrixCurve::operator()(float* pixels, int count) const {
    kernel_(pixels, count, decodeGamma_, matrix_.m, encodeGamma_);
}

void ApplyTransferCurveToPixels(const TransferCurve& curve, float* pixels, int count, float gamma) {
    // Tested before the count, so an empty curve throws even for zero pixels.
    if (curve.empty()) boost::throw_exception(boost::bad_function_call());
    if (count <= 0) return;
    CurveRunner(curve, gamma)(pixels, count);
}

}  // namespace CSC

#include "kernels/TransferKernels.h"

#include <algorithm>
#include <atomic>
#include <boost/function/function_base.hpp>

#include "kernels/VectorKernels.h"

namespace CSC {
namespace kernels {
namespace {

std::atomic<KernelSet> gLimit{KernelSet::kAvx512};

// The vector kernels take the power of a float with an exponent in [0.15, 10]; every gamma of
// the tables is well inside that.
bool VectorFormSupports(VectorCurve curve, float gamma) {
    switch (curve) {
        case VectorCurve::kPowerDecode:
        case VectorCurve::kPowerEncode:
        case VectorCurve::kSrgbDecode:
        case VectorCurve::kSrgbEncode:
            return gamma >= 1.0f / 6.0f && gamma <= 6.0f;
        default:
            return true;
    }
}

KernelSet ProcessorKernelSet() {
#if defined(CSC_HAVE_VECTOR_KERNELS)
    static const KernelSet widest = [] {
        if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma")) return KernelSet::kScalar;
        if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
            __builtin_cpu_supports("avx512vl"))
            return KernelSet::kAvx512;
        return KernelSet::kAvx2;
    }();
    return widest;
#else
    return KernelSet::kScalar;
#endif
}

PixelsKernel VectorKernelOf(VectorCurve curve, KernelSet set) {
    switch (set) {
        case KernelSet::kAvx512:
            return avx512::CurveKernel(curve);
        case KernelSet::kAvx2:
            return avx2::CurveKernel(curve);
        case KernelSet::kScalar:
            break;
    }
    return nullptr;
}

FusedKernel FusedKernelOf(VectorCurve decode, VectorCurve encode, KernelSet set) {
    switch (set) {
        case KernelSet::kAvx512:
            return avx512::FusedKernelFor(decode, encode);
        case KernelSet::kAvx2:
            return avx2::FusedKernelFor(decode, encode);
        case KernelSet::kScalar:
            break;
    }
    return nullptr;
}

}  // namespace

void LimitKernelSet(KernelSet widest) { gLimit.store(widest, std::memory_order_relaxed); }

KernelSet UsableKernelSet() { return std::min(ProcessorKernelSet(), gLimit.load(std::memory_order_relaxed)); }

}  // namespace kernels

CurveRunner::CurveRunner(const TransferCurve& curve, float gamma) : gamma_(gamma) {
    if (curve.id() == CurveId::kNone) {
        own_ = curve.function();
        return;
    }
    const CurveEntry& entry = CurveEntryOf(curve.id());
    kernel_ = entry.portable;
    domain_ = entry.domain;
    if (entry.vector == VectorCurve::kNone || !kernels::VectorFormSupports(entry.vector, gamma)) return;
    const kernels::KernelSet set = kernels::UsableKernelSet();
    if (const PixelsKernel vector = kernels::VectorKernelOf(entry.vector, set)) {
        kernel_ = vector;
        vector_ = entry.vector;
        set_ = set;
    }
}

void CurveRunner::operator()(float* pixels, int count) const {
    if (kernel_) {
        kernel_(pixels, count, gamma_, domain_);
    } else if (own_) {
        for (int i = 0; i < count; ++i) own_(pixels + 4 * i, gamma_);
    } else {
        boost::throw_exception(boost::bad_function_call());
    }
}

bool FusedCurveMatrixCurve::Possible(const CurveRunner& decode, const CurveRunner& encode) {
    return decode.vector() != VectorCurve::kNone && encode.vector() != VectorCurve::kNone &&
           decode.set_ == encode.set_ &&
           kernels::FusedKernelOf(decode.vector(), encode.vector(), decode.set_) != nullptr;
}

FusedCurveMatrixCurve::FusedCurveMatrixCurve(const CurveRunner& decode, const IR::CSMatrix& matrix,
                                             const CurveRunner& encode)
    : kernel_(kernels::FusedKernelOf(decode.vector(), encode.vector(), decode.set_)),
      decodeGamma_(decode.gamma()),
      decodeDomain_(decode.domain()),
      matrix_(matrix),
      encodeGamma_(encode.gamma()),
      encodeDomain_(encode.domain()) {}

void FusedCurveMatrixCurve::operator()(float* pixels, int count) const {
    kernel_(pixels, count, decodeGamma_, decodeDomain_, matrix_.m, encodeGamma_, encodeDomain_);
}

void ApplyTransferCurveToPixels(const TransferCurve& curve, float* pixels, int count, float gamma) {
    if (curve.empty()) boost::throw_exception(boost::bad_function_call());
    if (count <= 0) return;
    CurveRunner(curve, gamma)(pixels, count);
}

}  // namespace CSC

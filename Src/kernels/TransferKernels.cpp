// SPDX-License-Identifier: BSD-3-Clause
#include "kernels/TransferKernels.h"

#include <boost/function/function_base.hpp>

#include "kernels/VectorKernels.h"

namespace CSC {
namespace kernels {
namespace {

// The vector kernels take the power of a float with an exponent in [0.15, 10]; every gamma of
// the tables is well inside that.
bool VectorFormSupports(VectorCurve curve, float gamma) {
    switch (curve) {
        case VectorCurve::kPowerDecode:
        case VectorCurve::kPowerEncode:
        case VectorCurve::kSrgbDecode:
        case VectorCurve::kSrgbEncode:
            // Encoding uses 1/gamma, so the bounds are reciprocal: gamma 6 gives exponent 1/6,
            // about 0.167, and gamma 1/6 gives 6, both within the kernels' range. A NaN gamma
            // fails the test and takes the portable loop.
            return gamma >= 1.0f / 6.0f && gamma <= 6.0f;
        default:
            // The remaining forms take no gamma, so no value of it rules them out.
            return true;
    }
}

// Null where the build has no kernels of the set (each set's file answers for itself).
PixelsKernel VectorKernelOf(VectorCurve curve, zel::InstructionSet set) {
    switch (set) {
        case zel::InstructionSet::kAVX512:
            return avx512::CurveKernel(curve);
        case zel::InstructionSet::kAVX2:
            return avx2::CurveKernel(curve);
        case zel::InstructionSet::kScalar:
            break;
    }
    return nullptr;
}

// Both curves have to come from one set's table, since a fused kernel runs them on the same block.
FusedKernel FusedKernelOf(VectorCurve decode, VectorCurve encode, zel::InstructionSet set) {
    switch (set) {
        case zel::InstructionSet::kAVX512:
            return avx512::FusedKernelFor(decode, encode);
        case zel::InstructionSet::kAVX2:
            return avx2::FusedKernelFor(decode, encode);
        case zel::InstructionSet::kScalar:
            break;
    }
    return nullptr;
}

}  // namespace

HlgToPqKernel HlgToPqKernelFor(zel::InstructionSet set) {
    switch (set) {
        case zel::InstructionSet::kAVX512:
            return avx512::HlgDisplayToPqKernel();
        case zel::InstructionSet::kAVX2:
            return avx2::HlgDisplayToPqKernel();
        // There is no scalar version, so callers must be ready for null.
        case zel::InstructionSet::kScalar:
            break;
    }
    return nullptr;
}

}  // namespace kernels

CurveRunner::CurveRunner(const TransferCurve& curve, float gamma) : gamma_(gamma) {
    if (curve.id() == CurveId::kNone) {
        // kernel_ stays null here, which sends operator() to the pixel-by-pixel branch, or to the
        // throw when own_ is null too.
        own_ = curve.function();
        return;
    }
    const CurveEntry& entry = CurveEntryOf(curve.id());
    // The portable loop goes in first, so the early return below and a null vector kernel both
    // leave a runner that works.
    kernel_ = entry.portable;
    domain_ = entry.domain;
    if (entry.vector == VectorCurve::kNone || !kernels::VectorFormSupports(entry.vector, gamma)) return;
    const zel::InstructionSet set = zel::UsableInstructionSet();
    if (const PixelsKernel vector = kernels::VectorKernelOf(entry.vector, set)) {
        kernel_ = vector;
        // Set only together with a vector kernel: FusedCurveMatrixCurve reads vector_ and set_ to
        // find the matching fused kernel.
        vector_ = entry.vector;
        set_ = set;
    }
}

void CurveRunner::operator()(float* pixels, int count) const {
    if (kernel_) {
        kernel_(pixels, count, gamma_, domain_);
    } else if (own_) {
        // Pixels are four floats apart, so pixel 3 starts at float 12.
        for (int i = 0; i < count; ++i) own_(pixels + 4 * i, gamma_);
    } else {
        boost::throw_exception(boost::bad_function_call());
    }
}

// Must hold before a FusedCurveMatrixCurve is built from the same two runners, because its
// operator() calls the kernel without a null check.
bool FusedCurveMatrixCurve::Possible(const CurveRunner& decode, const CurveRunner& encode) {
    return decode.vector() != VectorCurve::kNone && encode.vector() != VectorCurve::kNone &&
           decode.set_ == encode.set_ &&
           kernels::FusedKernelOf(decode.vector(), encode.vector(), decode.set_) != nullptr;
}

// Gammas, domains and the matrix are copied, so the runners need not outlive this object.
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
    // Tested before the count, so an empty curve throws even when there are no pixels to run.
    if (curve.empty()) boost::throw_exception(boost::bad_function_call());
    if (count <= 0) return;
    CurveRunner(curve, gamma)(pixels, count);
}

}  // namespace CSC

// SPDX-License-Identifier: BSD-3-Clause
// The vectorised curve formulas, written once for every instruction set: each operation is called
// with a pack of double lanes (|x| of the samples) and works through the pack's own functions
// (Add, Mul, PowForFloat, Blend ...), found by the pack's type, which each instruction set's
// vector math supplies. The double-precision curves are computed as defined; the single-precision
// ones round each float step back to float as their scalar form does.
//
// Every instantiation is for one instruction set's pack type, so the kernel source files, each
// built for its own set, never share one.
#pragma once

#include <array>
#include <cstddef>
#include <utility>

#include "curves/TransferCurve.h"
#include "curves/TransferFormulas.h"
#include "kernels/VectorKernels.h"

namespace CSC {
namespace kernels {

// Power law; the exponent is the float the scalar curve uses (g, or the float 1/g).
struct PowerOp {
    double exponent;
    template <class P>
    P operator()(const P& a) const {
        return PowForFloat(a, exponent);
    }
};

struct SrgbDecodeOp {
    double gamma;
    template <class P>
    P operator()(const P& a) const {
        using namespace curves;
        const P base =
            RoundToFloat(Div(RoundToFloat(Add(a, Splat(a, double(kSrgbOffset)))), Splat(a, double(kSrgbScale))));
        const P linear = Div(a, Splat(a, double(kSrgbLinearSlope)));
        return Blend(linear, PowForFloat(base, gamma), CmpGreaterEqual(a, Splat(a, double(kSrgbDecodeBreak))));
    }
};

struct SrgbEncodeOp {
    double inverse;
    template <class P>
    P operator()(const P& a) const {
        using namespace curves;
        // 1.055 p - 0.055 in double, with the exact decimal 1.055 and the widened float 0.055.
        const P p = RoundToFloat(PowForFloat(a, inverse));
        const P power = Sub(Mul(Splat(a, 1.055), p), Splat(a, double(kSrgbOffset)));
        const P linear = Mul(Splat(a, double(kSrgbLinearSlope)), a);
        return Blend(power, linear, CmpLessEqual(a, Splat(a, double(kSrgbEncodeBreak))));
    }
};

struct PqEotfOp {
    template <class P>
    P operator()(const P& a) const {
        using namespace curves;
        const P p = Pow(a, kPqInverseM2);
        const P r = Div(Sub(p, Splat(a, kPqC1)), Sub(Splat(a, kPqC2), Mul(Splat(a, kPqC3), p)));
        // max(0, r) keeps a NaN r, as the scalar curve does.
        return Mul(Splat(a, kPqPeak), Pow(Max(Splat(a, 0.0), r), kPqInverseM1));
    }
};

struct PqInverseEotfOp {
    template <class P>
    P operator()(const P& a) const {
        using namespace curves;
        // p = (a / 10000)^m1. For a = 0 the smallest normal double stands in: p is then about
        // 1e-49, which leaves q at c1 as p = 0 does. NaN is settled at the end.
        const P scaled = Max(Splat(a, 2.2250738585072014e-308), Mul(a, Splat(a, 1.0 / kPqPeak)));
        const P p = ExpNarrow(Mul(Splat(a, kPqM1), Log(scaled)));
        // q = (c2 p + c1) / (c3 p + 1) lies between c1 and c2 / c3 (0.836 to 1.009), so ln q needs no
        // range reduction: ln q = 2 atanh((q - 1) / (q + 1)), one division for both quotients.
        const P t = Div(MulAdd(p, kPqC2 - kPqC3, kPqC1 - 1.0), MulAdd(p, kPqC2 + kPqC3, kPqC1 + 1.0));
        const P y = ExpNarrow(Mul(Splat(a, kPqM2), TwoAtanh(t)));
        // NaN stays NaN (the domain has taken infinity to its edge before).
        return Blend(y, Splat(a, __builtin_nan("")), CmpNotLess(a, Splat(a, __builtin_inf())));
    }
};

// The identity: the values pass as they are, once in its domain.
struct SkipOp {};

// HLG codes to display light in cd/m² as HlgDisplayDecode3 computes it (ITU-R BT.2100 Table 5: the
// inverse OETF on each channel, then the OOTF at the nominal peak on their luminance), on planes
// of signed codes: G vectors of B, then G of G, then G of R. Answers the light's magnitudes, whose
// signs are their codes' (the caller puts them back).
template <template <int> class Pk, int G>
inline Pk<3 * G> HlgDisplayLightMagnitudes(const Pk<3 * G>& codes) {
    using namespace curves;
    // |x| as max(x, -x): max answers its second operand for two zeros, so -0 gives +0.
    const Pk<3 * G> zero = Splat(codes, 0.0);
    const Pk<3 * G> a = Max(codes, Sub(zero, codes));
    const Pk<3 * G> square = Mul(Mul(a, a), Splat(a, kHlgOneThird));
    const Pk<3 * G> exponential =
        Div(Add(Exp(Mul(Sub(a, Splat(a, kHlgC)), Splat(a, kHlgInverseA))), Splat(a, kHlgB)), Splat(a, 12.0));
    const Pk<3 * G> scene = Blend(square, exponential, CmpNotLess(a, Splat(a, 0.5)));
    // The luminance of the signed scene light, summed in the scalar order; NaN takes the floor.
    const Pk<3 * G> signedScene = Blend(Sub(zero, scene), scene, CmpGreaterEqual(codes, zero));
    Pk<G> blue, green, red;
    for (int k = 0; k < G; ++k) {
        blue.v[k] = signedScene.v[k];
        green.v[k] = signedScene.v[G + k];
        red.v[k] = signedScene.v[2 * G + k];
    }
    const Pk<G> sum = Add(Add(Mul(Splat(blue, kHlgWeightB), blue), Mul(Splat(green, kHlgWeightG), green)),
                          Mul(Splat(red, kHlgWeightR), red));
    const Pk<G> ys = Max(sum, Sub(Splat(sum, 0.0), sum));
    const Pk<G> floor = Splat(ys, kHlgLuminanceFloor);
    const Pk<G> limited = Blend(floor, ys, CmpLessEqual(floor, ys));
    const Pk<G> scale = Mul(Splat(limited, kHlgNominalPeak), Pow(limited, kHlgSystemGammaMinusOne));
    Pk<3 * G> spread;
    for (int k = 0; k < 3 * G; ++k) spread.v[k] = scale.v[k % G];
    return Mul(spread, scene);
}

// The operation of a vector form for a gamma, handed to f.
template <class F>
inline void WithOp(VectorCurve curve, float gamma, const F& f) {
    const double g = gamma, inverse = 1.0f / gamma;
    switch (curve) {
        case VectorCurve::kPowerDecode:
            return f(PowerOp{g});
        case VectorCurve::kPowerEncode:
            return f(PowerOp{inverse});
        case VectorCurve::kSrgbDecode:
            return f(SrgbDecodeOp{g});
        case VectorCurve::kSrgbEncode:
            return f(SrgbEncodeOp{inverse});
        case VectorCurve::kPqEotf:
            return f(PqEotfOp{});
        case VectorCurve::kPqInverseEotf:
            return f(PqInverseEotfOp{});
        case VectorCurve::kSkip:
        case VectorCurve::kNone:
        case VectorCurve::kCount:
            return f(SkipOp{});
    }
}

// The passes over working pixels for the instruction set whose block layout Isa gives:
// kBlockPixels pixels per Block (their colour planes beside the pixels as loaded), Load and Store
// between pixels and block, Odd (an operation on the block's planes, |x| in, within the edge that
// EdgeOf gives for a domain, and the sign put back), Signed and PutSignsBack (the planes widened
// as they are, within the edge, and magnitudes rounded to float with the planes' signs), PackOf
// (the set's pack of double vectors), and Matrix with MatrixOf (the 3x3 matrix on the planes,
// rounded as CSMatrix rounds it).
template <class Isa>
struct BlockPasses {
    template <class Op>
    static void Curve(const Op& op, const CurveDomain& domain, float* pixels, int count) {
        const auto edge = Isa::EdgeOf(domain);
        EachBlock(pixels, count, [&](float* p) {
            typename Isa::Block b;
            Isa::Load(p, b);
            Isa::Odd(op, edge, b);
            Isa::Store(b, p);
        });
    }

    template <class Decode, class Encode>
    static void Fused(const Decode& decode, const CurveDomain& decodeDomain, const float* matrix, const Encode& encode,
                      const CurveDomain& encodeDomain, float* pixels, int count) {
        const auto decodeEdge = Isa::EdgeOf(decodeDomain);
        const auto encodeEdge = Isa::EdgeOf(encodeDomain);
        const typename Isa::Matrix m = Isa::MatrixOf(matrix);
        EachBlock(pixels, count, [&](float* p) {
            typename Isa::Block b;
            Isa::Load(p, b);
            Isa::Odd(decode, decodeEdge, b);
            Isa::ApplyMatrix(m, b);
            Isa::Odd(encode, encodeEdge, b);
            Isa::Store(b, p);
        });
    }

    // HLG codes to PQ codes of their display light: the HLG display decode (codes taken into
    // hlgCodes first) rounded to float, then the PQ inverse EOTF as Curve runs it.
    static void HlgDisplayToPq(float* pixels, int count, const CurveDomain& hlgCodes, const CurveDomain& pqLight) {
        const auto codeEdge = Isa::EdgeOf(hlgCodes);
        const auto lightEdge = Isa::EdgeOf(pqLight);
        EachBlock(pixels, count, [&](float* p) {
            typename Isa::Block b;
            Isa::Load(p, b);
            const auto codes = Isa::Signed(codeEdge, b);
            Isa::PutSignsBack(HlgDisplayLightMagnitudes<Isa::template PackOf, Isa::kGroups>(codes), b);
            Isa::Odd(PqInverseEotfOp{}, lightEdge, b);
            Isa::Store(b, p);
        });
    }

private:
    // Whole blocks in place; the tail goes through the same code in a padded copy, so every pixel
    // sees the same arithmetic.
    template <class BlockFn>
    static void EachBlock(float* pixels, int count, const BlockFn& run) {
        constexpr int kBlock = Isa::kBlockPixels;
        int i = 0;
        for (; i + kBlock <= count; i += kBlock) run(pixels + 4 * i);
        if (i < count) {
            alignas(64) float tail[4 * kBlock] = {};
            const int n = count - i;
            for (int k = 0; k < 4 * n; ++k) tail[k] = pixels[4 * i + k];
            run(tail);
            for (int k = 0; k < 4 * n; ++k) pixels[4 * i + k] = tail[k];
        }
    }
};

// The kernel of every vector form and of every fused pair for the instruction set of Isa.
template <class Isa>
class KernelTable {
public:
    static PixelsKernel Curve(VectorCurve curve) {
        const auto i = static_cast<std::size_t>(curve);
        return i < kForms ? kCurves[i] : nullptr;
    }
    static FusedKernel Fused(VectorCurve decode, VectorCurve encode) {
        const auto d = static_cast<std::size_t>(decode), e = static_cast<std::size_t>(encode);
        return d < kForms && e < kForms ? kFused[d][e] : nullptr;
    }

private:
    template <VectorCurve curve>
    static void CurveOf(float* pixels, int count, float gamma, const CurveDomain& domain) {
        WithOp(curve, gamma, [&](const auto& op) { BlockPasses<Isa>::Curve(op, domain, pixels, count); });
    }
    template <VectorCurve decode, VectorCurve encode>
    static void FusedOf(float* pixels, int count, float decodeGamma, const CurveDomain& decodeDomain,
                        const float* matrix, float encodeGamma, const CurveDomain& encodeDomain) {
        WithOp(decode, decodeGamma, [&](const auto& decodeOp) {
            WithOp(encode, encodeGamma, [&](const auto& encodeOp) {
                BlockPasses<Isa>::Fused(decodeOp, decodeDomain, matrix, encodeOp, encodeDomain, pixels, count);
            });
        });
    }

    // Indexed by VectorCurve; kNone (0) has no kernel.
    static constexpr std::size_t kForms = static_cast<std::size_t>(VectorCurve::kCount);
    using Forms = std::make_index_sequence<kForms>;

    template <std::size_t curve>
    static constexpr PixelsKernel CurveAt() {
        if constexpr (curve == 0)
            return nullptr;
        else
            return CurveOf<static_cast<VectorCurve>(curve)>;
    }
    template <std::size_t decode, std::size_t encode>
    static constexpr FusedKernel FusedAt() {
        if constexpr (decode == 0 || encode == 0)
            return nullptr;
        else
            return FusedOf<static_cast<VectorCurve>(decode), static_cast<VectorCurve>(encode)>;
    }
    template <std::size_t... curve>
    static constexpr std::array<PixelsKernel, kForms> Curves(std::index_sequence<curve...>) {
        return {{CurveAt<curve>()...}};
    }
    template <std::size_t decode, std::size_t... encode>
    static constexpr std::array<FusedKernel, kForms> FusedWith(std::index_sequence<encode...>) {
        return {{FusedAt<decode, encode>()...}};
    }
    template <std::size_t... decode>
    static constexpr std::array<std::array<FusedKernel, kForms>, kForms> AllFused(std::index_sequence<decode...>) {
        return {{FusedWith<decode>(Forms{})...}};
    }

    static constexpr std::array<PixelsKernel, kForms> kCurves = Curves(Forms{});
    static constexpr std::array<std::array<FusedKernel, kForms>, kForms> kFused = AllFused(Forms{});
};

}  // namespace kernels
}  // namespace CSC

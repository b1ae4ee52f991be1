// SPDX-License-Identifier: BSD-3-Clause
// Float vectors (GCC vector extensions) and the transfer-curve mathematics of the row
// operations. Each helper is force-inlined, so a kernel compiled for AVX2+FMA or AVX-512 carries
// its own copy.
// The polynomials are Chebyshev fits (degree chosen per use for the accuracy it needs):
//   Log2N<4/5/6/8>: log2(1 + f) / f on [sqrt(1/2) - 1, sqrt(2) - 1], absolute error of log2
//                   2.8e-5 / 4.2e-6 / 6.3e-7 / 1.5e-8
//   Exp2N<4/5/6>:   2^f on [-1/2, 1/2], relative error 3.5e-6 / 1.0e-7 / 2.5e-9
#pragma once

#include <cstdint>
#include <cstring>

namespace ir_simd {

// Float vectors of 8 lanes (the baseline and AVX2 kernels) and of 16 (the AVX-512 kernels), with
// the integer vectors of the same shape. Every helper takes its width from its argument.
typedef float vf8 __attribute__((vector_size(32)));
typedef float vf16 __attribute__((vector_size(64)));
template <class V>
struct VectorTraits;
template <>
struct VectorTraits<vf8> {
    typedef std::int32_t Int __attribute__((vector_size(32)));
};
template <>
struct VectorTraits<vf16> {
    typedef std::int32_t Int __attribute__((vector_size(64)));
};
template <class V>
using IntOf = typename VectorTraits<V>::Int;
template <class V>
constexpr int kLanesOf = int(sizeof(V) / sizeof(float));

#define IR_INLINE inline __attribute__((always_inline))
#define IR_INLINE_LAMBDA __attribute__((always_inline))

template <class V>
IR_INLINE V Splat(float v) {
    return V{} + v;
}
template <class V>
IR_INLINE V Load(const float* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <class V>
IR_INLINE void Store(float* p, V v) {
    std::memcpy(p, &v, sizeof v);
}

template <class V>
IR_INLINE V Abs(V x) {
    return (V)((IntOf<V>)x & 0x7FFFFFFF);
}
template <class V>
IR_INLINE IntOf<V> SignBits(V x) {
    return (IntOf<V>)x & (std::int32_t)0x80000000u;
}
template <class V>
IR_INLINE V WithSign(V magnitude, IntOf<V> sign) {
    return (V)((IntOf<V>)magnitude | sign);
}
template <class V>
IR_INLINE V Max(V a, V b) {
    return a > b ? a : b;  // b when a is NaN
}
template <class V>
IR_INLINE V Min(V a, V b) {
    return a < b ? a : b;
}
template <class V>
IR_INLINE V Select(IntOf<V> mask, V a, V b) {
    return mask ? a : b;
}

template <class I>
IR_INLINE bool AnyLane(I mask) {
    std::int64_t w[sizeof(I) / 8];
    std::memcpy(w, &mask, sizeof w);
    std::int64_t any = 0;
    for (std::int64_t v : w) any |= v;
    return any != 0;
}

template <class V>
IR_INLINE V Sqrt(V x) {
    V r;
    for (int k = 0; k < kLanesOf<V>; ++k) r[k] = __builtin_sqrtf(x[k]);
    return r;
}

// Coefficient tables (highest degree first) for the lockstep evaluators.
template <int Degree>
struct Log2Coefficients;
template <>
struct Log2Coefficients<4> {
    static constexpr float c[5] = {0.250287847f, -0.3896752238f, 0.4857378424f, -0.7206292159f, 1.442640464f};
};
template <>
struct Log2Coefficients<5> {
    static constexpr float c[6] = {-0.2022892637f, 0.3168981872f,  -0.366925771f,
                                   0.4799255735f,  -0.7211957524f, 1.44270044f};
};
template <>
struct Log2Coefficients<6> {
    static constexpr float c[7] = {0.1681865911f, -0.2679638705f, 0.2961195572f, -0.3595244555f,
                                   0.4806131255f, -0.7213601786f, 1.442696523f};
};
template <>
struct Log2Coefficients<8> {
    static constexpr float c[9] = {0.1231096847f,  -0.2058618805f, 0.2160782255f,  -0.2391698814f, 0.2879032609f,
                                   -0.3606932681f, 0.4809107535f,  -0.7213474682f, 1.442695004f};
};
template <int Degree>
struct Exp2Coefficients;
template <>
struct Exp2Coefficients<4> {
    static constexpr float c[5] = {0.009666368515f, 0.05592197584f, 0.2402234904f, 0.6931210452f, 1.0f};
};
template <>
struct Exp2Coefficients<5> {
    static constexpr float c[6] = {0.001339086336f, 0.009676031918f, 0.05550357114f,
                                   0.2402210749f,   0.693147188f,    1.000000075f};
};
template <>
struct Exp2Coefficients<6> {
    static constexpr float c[7] = {
        0.000154614447f, 0.001340042818f, 0.009618056679f, 0.05550327227f, 0.2402265092f, 0.6931472067f, 1.0f};
};

template <int Degree, int K, class V>
IR_INLINE void Log2PolyN(const V* f, V* p) {
    for (int k = 0; k < K; ++k) p[k] = Splat<V>(Log2Coefficients<Degree>::c[0]);
    for (int i = 1; i <= Degree; ++i)
        for (int k = 0; k < K; ++k) p[k] = p[k] * f[k] + Log2Coefficients<Degree>::c[i];
}
template <int Degree, int K, class V>
IR_INLINE void Exp2PolyN(const V* f, V* p) {
    for (int k = 0; k < K; ++k) p[k] = Splat<V>(Exp2Coefficients<Degree>::c[0]);
    for (int i = 1; i <= Degree; ++i)
        for (int k = 0; k < K; ++k) p[k] = p[k] * f[k] + Exp2Coefficients<Degree>::c[i];
}

// log2 of r in [0.8349, 1.0097], the range of the ST 2084 rational: no range reduction.
// Chebyshev fit of log2(1 + f) / f, absolute error 8.6e-10.
template <class V>
IR_INLINE V Log2NearOne(V r) {
    const V f = r - 1.0f;
    V p = Splat<V>(-0.3679607975f);
    p = p * f + 0.264999758f;
    p = p * f - 0.3624738499f;
    p = p * f + 0.4808465438f;
    p = p * f - 0.7213477051f;
    p = p * f + 1.442695045f;
    return f * p;
}

// Lockstep forms over K independent vectors: each step is issued for all K before the next, so
// the processor always has independent work while one polynomial chain waits on its latency.
#define IR_EACH for (int k = 0; k < K; ++k)

template <int Degree, int K, class V>
IR_INLINE void Log2N(V* x) {
    using I = IntOf<V>;
    I e[K];
    V f[K], p[K];
    IR_EACH {
        const I bits = (I)x[k] - 0x3F3504F3;
        e[k] = bits >> 23;
        f[k] = (V)((bits & 0x007FFFFF) + 0x3F3504F3) - 1.0f;
    }
    Log2PolyN<Degree, K>(f, p);
    IR_EACH x[k] = __builtin_convertvector(e[k], V) + f[k] * p[k];
}

// 2^(scale y). kClampLow false: the caller guarantees scale y >= -125. kClampHigh: scale y at
// most high (127 or less). Without clamps the scale goes into the two fused steps that split off
// the integer part, and costs nothing.
template <int Degree, bool kClampHigh, int K, bool kClampLow = true, class V>
IR_INLINE void Exp2N(V* y, float scale = 1.0f, float high = 127.0f) {
    const V shifter = Splat<V>(12582912.0f);
    V shifted[K], f[K], p[K];
    IR_EACH {
        if (kClampLow || kClampHigh) {
            V v = y[k] * scale;
            if (kClampLow) v = Max(v, Splat<V>(-125.0f));
            if (kClampHigh) v = Min(v, Splat<V>(high));
            shifted[k] = v + shifter;
            f[k] = v - (shifted[k] - shifter);
        } else {
            shifted[k] = y[k] * scale + shifter;
            f[k] = y[k] * scale - (shifted[k] - shifter);
        }
    }
    Exp2PolyN<Degree, K>(f, p);
    IR_EACH y[k] = (V)((IntOf<V>)p[k] + ((IntOf<V>)shifted[k] << 23));
}

// In-lane 4x4 transposes of four vectors holding two (or four) B G R A pixels each: afterwards the
// vectors hold channel 0, 1, 2 and 3 of their eight (sixteen) pixels, in the order 0 2 4 6 1 3 5 7
// (0 4 8 12 1 5 9 13 2 6 10 14 3 7 11 15). Each is its own inverse.
IR_INLINE void Transpose(vf8& a, vf8& b, vf8& c, vf8& d) {
    const vf8 t0 = __builtin_shufflevector(a, b, 0, 8, 1, 9, 4, 12, 5, 13);
    const vf8 t1 = __builtin_shufflevector(a, b, 2, 10, 3, 11, 6, 14, 7, 15);
    const vf8 t2 = __builtin_shufflevector(c, d, 0, 8, 1, 9, 4, 12, 5, 13);
    const vf8 t3 = __builtin_shufflevector(c, d, 2, 10, 3, 11, 6, 14, 7, 15);
    a = __builtin_shufflevector(t0, t2, 0, 1, 8, 9, 4, 5, 12, 13);
    b = __builtin_shufflevector(t0, t2, 2, 3, 10, 11, 6, 7, 14, 15);
    c = __builtin_shufflevector(t1, t3, 0, 1, 8, 9, 4, 5, 12, 13);
    d = __builtin_shufflevector(t1, t3, 2, 3, 10, 11, 6, 7, 14, 15);
}
IR_INLINE void Transpose(vf16& a, vf16& b, vf16& c, vf16& d) {
    const vf16 t0 = __builtin_shufflevector(a, b, 0, 16, 1, 17, 4, 20, 5, 21, 8, 24, 9, 25, 12, 28, 13, 29);
    const vf16 t1 = __builtin_shufflevector(a, b, 2, 18, 3, 19, 6, 22, 7, 23, 10, 26, 11, 27, 14, 30, 15, 31);
    const vf16 t2 = __builtin_shufflevector(c, d, 0, 16, 1, 17, 4, 20, 5, 21, 8, 24, 9, 25, 12, 28, 13, 29);
    const vf16 t3 = __builtin_shufflevector(c, d, 2, 18, 3, 19, 6, 22, 7, 23, 10, 26, 11, 27, 14, 30, 15, 31);
    a = __builtin_shufflevector(t0, t2, 0, 1, 16, 17, 4, 5, 20, 21, 8, 9, 24, 25, 12, 13, 28, 29);
    b = __builtin_shufflevector(t0, t2, 2, 3, 18, 19, 6, 7, 22, 23, 10, 11, 26, 27, 14, 15, 30, 31);
    c = __builtin_shufflevector(t1, t3, 0, 1, 16, 17, 4, 5, 20, 21, 8, 9, 24, 25, 12, 13, 28, 29);
    d = __builtin_shufflevector(t1, t3, 2, 3, 18, 19, 6, 7, 22, 23, 10, 11, 26, 27, 14, 15, 30, 31);
}

}  // namespace ir_simd

// SPDX-License-Identifier: BSD-3-Clause
// The half-way blends of the cross-dissolve on rows of 8-bit, 16-bit and float samples, in
// vectors of 32 bytes: the mean of two rows, and the mean of that with a third row in the same
// pass. The arithmetic is the scalar blend's, lane by lane: integers (x + y + 1) >> 1, floats
// x + 0.5 (y - x). The rows go to memory through the caches or, for destinations far larger than
// the caches, with streaming stores, which skip reading each destination line before it is
// overwritten. Compiled for AVX2 and the baseline from the same templates; each row runs the
// widest that zel::UsableInstructionSet allows.
#include <emmintrin.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "renderer_internal.h"
#include "simd_curves.h"
#include "zelcore.h"

namespace ir_detail {
namespace {

using ir_simd::vf8;
typedef std::uint8_t vu8 __attribute__((vector_size(32)));
typedef std::uint16_t vu16 __attribute__((vector_size(32)));
constexpr std::int64_t kVectorBytes = 32;

// The integer blend in the form each compiler makes one averaging instruction of: clang the sum
// widened to twice the bits, GCC the loop over the lanes (which clang leaves a loop).
#if defined(__clang__)
typedef std::uint16_t vu16x32 __attribute__((vector_size(64)));
typedef std::uint32_t vu32x16 __attribute__((vector_size(64)));
template <class Wide, class V>
IR_INLINE V WidenedMean(V x, V y) {
    const Wide sum = __builtin_convertvector(x, Wide) + __builtin_convertvector(y, Wide) + 1;
    return __builtin_convertvector(sum >> 1, V);
}
IR_INLINE vu8 HalfWay(vu8 x, vu8 y) { return WidenedMean<vu16x32>(x, y); }
IR_INLINE vu16 HalfWay(vu16 x, vu16 y) { return WidenedMean<vu32x16>(x, y); }
#else
template <class V>
IR_INLINE V HalfWay(V x, V y) {
    V mean;
    for (int k = 0; k < int(sizeof(V) / sizeof(x[0])); ++k) mean[k] = (std::uint32_t(x[k]) + y[k] + 1) >> 1;
    return mean;
}
#endif
IR_INLINE vf8 HalfWay(vf8 x, vf8 y) { return x + 0.5f * (y - x); }

template <class V>
IR_INLINE V Load(const std::uint8_t* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <RowStores kStores, class V>
IR_INLINE void Store(std::uint8_t* p, V v) {
    if constexpr (kStores == RowStores::kStreaming) {
        __m128i low, high;
        std::memcpy(&low, &v, 16);
        std::memcpy(&high, reinterpret_cast<const std::uint8_t*>(&v) + 16, 16);
        _mm_stream_si128(reinterpret_cast<__m128i*>(p), low);
        _mm_stream_si128(reinterpret_cast<__m128i*>(p + 16), high);
    } else {
        std::memcpy(p, &v, sizeof v);
    }
}

// d := HalfWay(a, b), then HalfWay of that and c when there is a centre row. The last partial
// vector goes through zero-filled vectors and is written with ordinary stores.
template <class V, bool kWithCentre, RowStores kStores>
IR_INLINE void Blend(const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* c, std::uint8_t* d,
                     std::int64_t bytes) {
    std::int64_t i = 0;
    for (; i + kVectorBytes <= bytes; i += kVectorBytes) {
        V v = HalfWay(Load<V>(a + i), Load<V>(b + i));
        if constexpr (kWithCentre) v = HalfWay(v, Load<V>(c + i));
        Store<kStores>(d + i, v);
    }
    if (i == bytes) return;
    const std::size_t rest = std::size_t(bytes - i);
    V x{}, y{}, z{};
    std::memcpy(&x, a + i, rest);
    std::memcpy(&y, b + i, rest);
    V v = HalfWay(x, y);
    if constexpr (kWithCentre) {
        std::memcpy(&z, c + i, rest);
        v = HalfWay(v, z);
    }
    std::memcpy(d + i, &v, rest);
}

template <bool kWithCentre, RowStores kStores>
IR_INLINE void BlendSamples(Sample sample, const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* c,
                            std::uint8_t* d, std::int64_t bytes) {
    switch (sample) {
        case Sample::k15u:
            return Blend<vu16, kWithCentre, kStores>(a, b, c, d, bytes);
        case Sample::k32f:
            return Blend<vf8, kWithCentre, kStores>(a, b, c, d, bytes);
        default:
            return Blend<vu8, kWithCentre, kStores>(a, b, c, d, bytes);
    }
}

// Streaming stores need 16-byte aligned addresses; other rows go through the caches.
template <bool kWithCentre>
IR_INLINE void BlendRow(Sample sample, const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* c,
                        std::uint8_t* d, std::int64_t bytes, RowStores stores) {
    if (stores == RowStores::kStreaming && reinterpret_cast<std::uintptr_t>(d) % 16 == 0)
        return BlendSamples<kWithCentre, RowStores::kStreaming>(sample, a, b, c, d, bytes);
    BlendSamples<kWithCentre, RowStores::kCached>(sample, a, b, c, d, bytes);
}

// One variant per instruction set. Not function clones: their resolvers run while the library is
// relocated, before ThreadSanitizer has started, and crash there.

void HalfWayRowBaseline(Sample sample, const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* d,
                        std::int64_t bytes, RowStores stores) {
    BlendRow<false>(sample, a, b, nullptr, d, bytes, stores);
}
__attribute__((target("avx2"))) void HalfWayRowAVX2(Sample sample, const std::uint8_t* a, const std::uint8_t* b,
                                                    std::uint8_t* d, std::int64_t bytes, RowStores stores) {
    BlendRow<false>(sample, a, b, nullptr, d, bytes, stores);
}
void HalfWayRowWithCentreBaseline(Sample sample, const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* c,
                                  std::uint8_t* d, std::int64_t bytes, RowStores stores) {
    BlendRow<true>(sample, a, b, c, d, bytes, stores);
}
__attribute__((target("avx2"))) void HalfWayRowWithCentreAVX2(Sample sample, const std::uint8_t* a,
                                                              const std::uint8_t* b, const std::uint8_t* c,
                                                              std::uint8_t* d, std::int64_t bytes, RowStores stores) {
    BlendRow<true>(sample, a, b, c, d, bytes, stores);
}

std::atomic<std::int64_t> gStreamingSpan{kDefaultStreamingSpan};

}  // namespace

void HalfWayRow(Sample sample, const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* d, std::int64_t bytes,
                RowStores stores) {
    const bool avx2 = zel::UsableInstructionSet() >= zel::InstructionSet::kAVX2;
    (avx2 ? HalfWayRowAVX2 : HalfWayRowBaseline)(sample, a, b, d, bytes, stores);
}

void HalfWayRowWithCentre(Sample sample, const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* c,
                          std::uint8_t* d, std::int64_t bytes, RowStores stores) {
    const bool avx2 = zel::UsableInstructionSet() >= zel::InstructionSet::kAVX2;
    (avx2 ? HalfWayRowWithCentreAVX2 : HalfWayRowWithCentreBaseline)(sample, a, b, c, d, bytes, stores);
}

RowStores StoresForLines(int rowBytes, int height, std::int64_t rowSize) {
    const std::int64_t span = std::llabs(std::int64_t(rowBytes)) * (height - 1) + rowSize;
    return span >= gStreamingSpan.load(std::memory_order_relaxed) ? RowStores::kStreaming : RowStores::kCached;
}

void FinishStreamingStores() { _mm_sfence(); }

void UseStreamingStoresFrom(std::int64_t spanBytes) { gStreamingSpan.store(spanBytes, std::memory_order_relaxed); }

}  // namespace ir_detail

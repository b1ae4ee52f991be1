// SPDX-License-Identifier: BSD-3-Clause
// The SSE2 kernels (every x86-64 processor has SSE2), and the choice between them and the AVX2 ones.
#include "pixel_row_kernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace csc_python {

namespace {

#if defined(__SSE2__)
// Loads and stores reach one sample past a pixel's three (overlapping the next pixel), so the last
// pixel of a row is left to the caller.
int LoadRGB(const float* rgb, int width, float* bgra) {
    const __m128 rgbLanes = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
    const __m128 opaque = _mm_set_ps(1.0f, 0.0f, 0.0f, 0.0f);
    int x = 0;
    for (; x + 2 <= width; ++x) {
        const __m128 v = _mm_loadu_ps(rgb + 3 * x);  // r g b (r of the next pixel)
        const __m128 p = _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 0, 1, 2));
        _mm_storeu_ps(bgra + 4 * x, _mm_or_ps(_mm_and_ps(p, rgbLanes), opaque));
    }
    return x;
}

int LoadRGBA(const float* rgba, int width, float* bgra) {
    for (int x = 0; x < width; ++x) {
        const __m128 v = _mm_loadu_ps(rgba + 4 * x);
        _mm_storeu_ps(bgra + 4 * x, _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 0, 1, 2)));
    }
    return width;
}

// Each store writes a fourth sample that the next pixel's store writes again.
int StoreRGB(const float* bgra, int width, float* rgb) {
    int x = 0;
    for (; x + 2 <= width; ++x) {
        const __m128 p = _mm_loadu_ps(bgra + 4 * x);
        _mm_storeu_ps(rgb + 3 * x, _mm_shuffle_ps(p, p, _MM_SHUFFLE(3, 0, 1, 2)));
    }
    return x;
}

int StoreRGBA(const float* bgra, int width, float* rgba) {
    for (int x = 0; x < width; ++x) {
        const __m128 p = _mm_loadu_ps(bgra + 4 * x);
        _mm_storeu_ps(rgba + 4 * x, _mm_shuffle_ps(p, p, _MM_SHUFFLE(3, 0, 1, 2)));
    }
    return width;
}

constexpr FloatRowKernels kSSE2Kernels = {{LoadRGB, LoadRGBA}, {StoreRGB, StoreRGBA}, {StoreRGB, StoreRGBA}};
#else
int None(const float*, int, float*) { return 0; }
constexpr FloatRowKernels kSSE2Kernels = {{None, None}, {None, None}, {None, None}};
#endif

}  // namespace

void OrderStreamingStores() {
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

const FloatRowKernels& FloatRowKernelsFor(zel::InstructionSet set) {
    if (set >= zel::InstructionSet::kAVX2)
        if (const FloatRowKernels* kernels = avx2::Kernels()) return *kernels;
    return kSSE2Kernels;
}

#if !defined(CSC_PYTHON_HAVE_VECTOR_KERNELS)
const FloatRowKernels* avx2::Kernels() { return nullptr; }
#endif

}  // namespace csc_python

// SPDX-License-Identifier: BSD-3-Clause
// The AVX2 kernels: two pixels a shuffle. Built with -mavx2, run only where the processor has it.
#include <immintrin.h>

#include <cstdint>

#include "pixel_row_kernels.h"

namespace csc_python {

namespace {

// Two pixels are six samples; a load or store of eight reaches two past them (into the next pixel),
// so the vector loops stop while a whole pixel of the row is left after them.
int LoadRGB(const float* rgb, int width, float* bgra) {
    const __m256i order = _mm256_setr_epi32(2, 1, 0, 0, 5, 4, 3, 3);
    const __m256 opaque = _mm256_set1_ps(1.0f);
    int x = 0;
    for (; x + 3 <= width; x += 2) {
        const __m256 p = _mm256_permutevar8x32_ps(_mm256_loadu_ps(rgb + 3 * x), order);
        _mm256_storeu_ps(bgra + 4 * x, _mm256_blend_ps(p, opaque, 0x88));
    }
    return x;
}

int LoadRGBA(const float* rgba, int width, float* bgra) {
    int x = 0;
    for (; x + 2 <= width; x += 2)
        _mm256_storeu_ps(bgra + 4 * x, _mm256_permute_ps(_mm256_loadu_ps(rgba + 4 * x), _MM_SHUFFLE(3, 0, 1, 2)));
    return x;
}

// The two samples past each store's six are written again by the next store.
int StoreRGB(const float* bgra, int width, float* rgb) {
    const __m256i order = _mm256_setr_epi32(2, 1, 0, 6, 5, 4, 7, 7);
    int x = 0;
    for (; x + 3 <= width; x += 2)
        _mm256_storeu_ps(rgb + 3 * x, _mm256_permutevar8x32_ps(_mm256_loadu_ps(bgra + 4 * x), order));
    return x;
}

int StoreRGBA(const float* bgra, int width, float* rgba) {
    int x = 0;
    for (; x + 2 <= width; x += 2)
        _mm256_storeu_ps(rgba + 4 * x, _mm256_permute_ps(_mm256_loadu_ps(bgra + 4 * x), _MM_SHUFFLE(3, 0, 1, 2)));
    return x;
}

// Streaming stores write whole cache lines only: a line that ordinary stores also write (the ends
// of a row or a piece of one) would be fetched, written, and then evicted for the streaming
// stores, costing more than the streaming saves.
constexpr std::uintptr_t kLineBytes = 64;

// The pixels to write one by one before a pixel of channels floats starts a cache line (numpy's
// large arrays start 16 bytes past one); -1 when none does within the row. Pixel addresses repeat
// their place in a line every sixteen pixels.
int PixelsBeforeLine(const float* pixels, int channels, int width) {
    constexpr int kCycle = 16;
    const auto address = reinterpret_cast<std::uintptr_t>(pixels);
    const std::uintptr_t pixelBytes = sizeof(float) * std::uintptr_t(channels);
    for (int x = 0; x < kCycle && x <= width; ++x)
        if ((address + std::uintptr_t(x) * pixelBytes) % kLineBytes == 0) return x;
    return -1;
}

void StorePixels(const float* bgra, int count, int channels, float* samples) {
    for (int x = 0; x < count; ++x)
        for (int c = 0; c < channels; ++c) samples[channels * x + c] = bgra[4 * x + (c < 3 ? 2 - c : c)];
}

// Sixteen pixels are six whole vectors of R G B (three lines), written with no overlap, as
// streaming stores must be, from the first pixel that starts a line. The caller fences
// (OrderStreamingStores).
int StreamRGB(const float* bgra, int width, float* rgb) {
    const int head = PixelsBeforeLine(rgb, 3, width);
    if (head < 0) return StoreRGB(bgra, width, rgb);
    StorePixels(bgra, head, 3, rgb);
    // Each output vector takes some pixels of one input pair and the rest of the next.
    const __m256i firstOf01 = _mm256_setr_epi32(2, 1, 0, 6, 5, 4, 0, 0),
                  lastOf23 = _mm256_setr_epi32(0, 0, 0, 0, 0, 0, 2, 1);
    const __m256i firstOf23 = _mm256_setr_epi32(0, 6, 5, 4, 0, 0, 0, 0),
                  lastOf45 = _mm256_setr_epi32(0, 0, 0, 0, 2, 1, 0, 6);
    const __m256i firstOf45 = _mm256_setr_epi32(5, 4, 0, 0, 0, 0, 0, 0),
                  lastOf67 = _mm256_setr_epi32(0, 0, 2, 1, 0, 6, 5, 4);
    const auto eight = [&](int x) {
        const __m256 p01 = _mm256_loadu_ps(bgra + 4 * x), p23 = _mm256_loadu_ps(bgra + 4 * x + 8);
        const __m256 p45 = _mm256_loadu_ps(bgra + 4 * x + 16), p67 = _mm256_loadu_ps(bgra + 4 * x + 24);
        float* out = rgb + 3 * x;
        _mm256_stream_ps(out, _mm256_blend_ps(_mm256_permutevar8x32_ps(p01, firstOf01),
                                              _mm256_permutevar8x32_ps(p23, lastOf23), 0xC0));
        _mm256_stream_ps(out + 8, _mm256_blend_ps(_mm256_permutevar8x32_ps(p23, firstOf23),
                                                  _mm256_permutevar8x32_ps(p45, lastOf45), 0xF0));
        _mm256_stream_ps(out + 16, _mm256_blend_ps(_mm256_permutevar8x32_ps(p45, firstOf45),
                                                   _mm256_permutevar8x32_ps(p67, lastOf67), 0xFC));
    };
    int x = head;
    for (; x + 16 <= width; x += 16) {
        eight(x);
        eight(x + 8);
    }
    return x;
}

// Four pixels are one line of R G B A.
int StreamRGBA(const float* bgra, int width, float* rgba) {
    const int head = PixelsBeforeLine(rgba, 4, width);
    if (head < 0) return StoreRGBA(bgra, width, rgba);
    StorePixels(bgra, head, 4, rgba);
    const auto two = [&](int x) {
        _mm256_stream_ps(rgba + 4 * x, _mm256_permute_ps(_mm256_loadu_ps(bgra + 4 * x), _MM_SHUFFLE(3, 0, 1, 2)));
    };
    int x = head;
    for (; x + 4 <= width; x += 4) {
        two(x);
        two(x + 2);
    }
    return x;
}

constexpr FloatRowKernels kAVX2Kernels = {{LoadRGB, LoadRGBA}, {StoreRGB, StoreRGBA}, {StreamRGB, StreamRGBA}};

}  // namespace

const FloatRowKernels* avx2::Kernels() { return &kAVX2Kernels; }

}  // namespace csc_python

// SPDX-License-Identifier: BSD-3-Clause
// Prepared row conversions over whole frames: the kernel and the floating-point mode are chosen
// once per call, then every row runs its sides (V U Y A in or out) and the kernel.
#include <cstring>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "lightlimits.h"
#include "renderer.h"
#include "renderer_internal.h"
#include "zelcore.h"

namespace {

constexpr int kPixelBytes = 16;

// Subnormal intermediates are common (black decodes to 2^-120, which the matrix takes below
// 2^-126) and take the processor's slow path: several times the time of the whole row on frames
// with black areas. They count as zero while a call runs, far below anything the curves resolve,
// and the caller's mode comes back after it.
class FlushSubnormals {
public:
#if defined(__SSE__)
    FlushSubnormals() : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | kFlushToZero | kDenormalsAreZero); }
    ~FlushSubnormals() { _mm_setcsr(saved_); }

private:
    static constexpr unsigned kFlushToZero = 0x8000, kDenormalsAreZero = 0x0040;
    unsigned saved_;
#endif
};

// Samples that meet a YUV matrix before any curve: taken within the light limit first, so that
// the matrix cannot overflow on them (NaN passes). Written so that this file's normal floating
// point keeps the NaN.
void LimitSamples(float* pixels, int width) {
    for (int i = 0; i < width; ++i) {
        for (int c = 0; c < 3; ++c) {
            float v = pixels[4 * i + c];
            if (v < -zel::kLightLimit) v = -zel::kLightLimit;
            if (v > zel::kLightLimit) v = zel::kLightLimit;
            pixels[4 * i + c] = v;
        }
    }
}

void ToRGB(IR::RowSamples samples, float* row, int width) {
    switch (samples) {
        case IR::RowSamples::kVUYA709:
            LimitSamples(row, width);
            IR_Convert(row, width * kPixelBytes, kIRFormat_VUYA_32f_709, row, width * kPixelBytes, kIRFormat_BGRA_32f,
                       width, 1, kIRConvertFlags);
            return;
        case IR::RowSamples::kVUYA2020:
            LimitSamples(row, width);
            ir_detail::Bt2020YuvToRgbRow(row, row, width);
            return;
        case IR::RowSamples::kBGRA:
            return;
    }
}

void FromRGB(IR::RowSamples samples, float* row, int width) {
    switch (samples) {
        case IR::RowSamples::kVUYA709:
            IR_Convert(row, width * kPixelBytes, kIRFormat_BGRA_32f, row, width * kPixelBytes, kIRFormat_VUYA_32f_709,
                       width, 1, kIRConvertFlags);
            return;
        case IR::RowSamples::kVUYA2020:
            ir_detail::Bt2020RgbToYuvRow(row, row, width);
            return;
        case IR::RowSamples::kBGRA:
            return;
    }
}

const float* RowAt(const float* base, std::ptrdiff_t rowBytes, int y) {
    return reinterpret_cast<const float*>(reinterpret_cast<const unsigned char*>(base) + rowBytes * y);
}
float* RowAt(float* base, std::ptrdiff_t rowBytes, int y) {
    return reinterpret_cast<float*>(reinterpret_cast<unsigned char*>(base) + rowBytes * y);
}

}  // namespace

namespace IR {

void RowConversion::Run(const float* source, std::ptrdiff_t sourceRowBytes, float* destination,
                        std::ptrdiff_t destinationRowBytes, int width, int height) const {
    if (!ready_ || source == nullptr || destination == nullptr || width <= 0 || height <= 0) return;
    const ir_detail::RowKernel kernel =
        plan_.copies ? nullptr : ir_detail::RowKernelFor(plan_.operation, zel::UsableInstructionSet());
    const std::size_t rowSize = std::size_t(width) * kPixelBytes;
    const FlushSubnormals flush;
    for (int y = 0; y < height; ++y) {
        const float* in = RowAt(source, sourceRowBytes, y);
        float* out = RowAt(destination, destinationRowBytes, y);
        // V U Y A samples become B G R A in the destination row, where the rest then runs in place.
        if (plan_.input != RowSamples::kBGRA) {
            if (in != out) std::memmove(out, in, rowSize);
            ToRGB(plan_.input, out, width);
            in = out;
        }
        if (kernel)
            kernel(in, out, width, plan_);
        else if (in != out)
            std::memmove(out, in, rowSize);
        FromRGB(plan_.output, out, width);
    }
}

}  // namespace IR

// SPDX-License-Identifier: BSD-3-Clause
// Integer code values of R'G'B' and Y'CbCr samples, as ITU-R BT.709 (item 4.6) and BT.2100
// (Table 9) quantize them, in narrow ("video") or full range.
#pragma once

#include <cstdint>

enum class CodeRange { kVideo, kFull };

// How n-bit codes stand for signal values.
struct CodeFormat {
    int bits = 10;  // 8, 10 or 12
    CodeRange range = CodeRange::kVideo;

    std::int64_t Maximum() const { return (std::int64_t(1) << bits) - 1; }
};

// What a sample is: luma or R'G'B' (0 to 1), colour difference (-0.5 to 0.5), or alpha (0 to 1,
// always full range).
enum class SampleKind { kLumaOrRGB, kColourDifference, kAlpha };

// The code of a signal value: BT.2100's Round (half away from zero), then clamped to the codes a
// signal may use: in narrow range the codes reserved for timing (0 to 3 and 1020 to 1023 at 10 bits,
// 0 and 255 at 8) are excluded; in full range every code from 0 to 2^n - 1.
std::int64_t Quantize(double value, SampleKind kind, const CodeFormat& format);

// The signal value of a code: every code from 0 to 2^n - 1 is taken, reserved ones too, without
// clamping (a narrow-range code below black decodes below 0).
double Dequantize(std::int64_t code, SampleKind kind, const CodeFormat& format);

// SPDX-License-Identifier: BSD-3-Clause
// One pixel converted through the library, as pixel and demo show it.
#pragma once

#include <string>

#include "CSC/CSC.h"

struct PixelSide {
    zel::ColorSpace colorSpace;
    bool yuv = false;
    zel::PixelFormat Format() const { return yuv ? zel::kPixelFormat_VUYA_4444_32f : zel::kPixelFormat_BGRA_4444_32f; }
};

// The four values as the tool prints a pixel: %.9g each, enough to give the float back exactly.
std::string FormatPixel(const float values[4]);

// Converts one pixel, R G B A (Y U V A on a YUV side), through a 1x1 frame, between colour spaces of
// any kinds (CSC::ConvertAnyToAny), rendered as the options say. False with error set when
// the library fails (its code in hexadecimal), gives no frame in the destination format, or gives a
// value that is not finite.
bool ConvertPixel(const PixelSide& from, const PixelSide& to, const zel::ColorManagementSettings& settings,
                  const float input[4], float output[4], std::string& error,
                  const CSC::ConversionOptions& options = CSC::ConversionOptions());

// SPDX-License-Identifier: BSD-3-Clause
// The chunks the codec writes and reads besides the image: pHYs, the "Creator" text, iCCP and the
// text chunks GetPNGText looks through.
#pragma once

#include <png.h>

#include <cstddef>
#include <string>

#include "mediaframework.h"

namespace VF::png {

// PNG keeps tEXt and zTXt text, and iCCP profile names, in Latin-1 (ISO/IEC 15948 11.3.3.3,
// 11.3.4.3); the codec hands out UTF-8.
std::string Latin1ToUTF8(const std::string& latin1);

// A zlib stream (PNG compression method 0) unpacked into out, up to limit bytes: kComplete when
// the stream ended within them, kCut when there was more, kFailed for a damaged stream.
enum class Inflated { kComplete, kCut, kFailed };
Inflated Inflate(const png_byte* data, std::size_t size, std::size_t limit, std::string& out);

// pHYs without a unit: x = numerator, y = denominator. A ratio that is not positive has no
// meaning a reader could use, and no chunk is written for it.
void SetPixelAspectRatio(png_structp png, png_infop info, const zel::PixelAspectRatio& ratio);
zel::PixelAspectRatio GetPixelAspectRatio(png_structp png, png_infop info);

// A compressed text chunk "Creator".
void SetCreator(png_structp png, png_infop info, const std::string& creator);

// The embedded ICC profile as an ICC colour space, named by the chunk (or "PNG ICC profile"), else
// the OR709 working space.
zel::ColorSpace GetColorSpace(png_structp png, png_infop info);

}  // namespace VF::png

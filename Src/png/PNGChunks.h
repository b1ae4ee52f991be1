// The chunks the codec writes and reads besides the image: pHYs, the "Creator" text and iCCP.
#pragma once

#include <png.h>

#include <string>

#include "mediaframework.h"

namespace VF::png {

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

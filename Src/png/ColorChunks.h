// SPDX-License-Identifier: BSD-3-Clause
// The colour chunks: cICP, iCCP, sRGB, gAMA with cHRM, and the HDR metadata mDCV and cLLI, read
// from the file's bytes and written through libpng.
#pragma once

#include <png.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "VF/PNG.h"
#include "mediaframework.h"

namespace VF::png {

// The frame's colour space by the PNG third edition's order of precedence (cICP, iCCP, sRGB, gAMA
// with cHRM, else the OR709 working space), from the chunks before the first IDAT of a PNG in
// memory. Fills colorSource, codePoints, unusableProfile, the HDR metadata and warnings of the
// report. A chunk whose CRC fails, of the wrong length or holding values without a meaning is
// passed over with a warning; never throws for anything the bytes hold.
zel::ColorSpace ReadColorChunks(const std::uint8_t* png, std::size_t size, PNGDecodeReport& report);

// The cICP codes of a colour space; false for spaces without ITU-T H.273 codes (ICC, OpenColorIO,
// camera logs, codes beyond a byte).
bool CodePointsOf(const zel::ColorSpace& colorSpace, PNGCodePoints& codes);

// cLLI's 8 data bytes: MaxCLL and MaxFALL in units of 0.0001 cd/m2, most significant byte first.
constexpr std::size_t kContentLightLevelChunkBytes = 8;
void PutContentLightLevel(const PNGContentLightLevel& level, std::uint8_t* data);

// Asks libpng to write the chunks the options ask for with the image of this colour space.
// Throws VF::PNGException when libpng refuses a profile.
void SetColorChunks(png_structp png, png_infop info, const zel::ColorSpace& colorSpace,
                    const PNGEncodeOptions& options);

}  // namespace VF::png

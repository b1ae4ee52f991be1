// SPDX-License-Identifier: BSD-3-Clause
// Colour spaces to and from the colour metadata OpenImageIO carries for each format: OpenEXR
// chromaticities and the "cscColorSpace" attribute, TIFF and JPEG ICC profiles, DPX codes.
#pragma once

#include <cstdint>
#include <vector>

#include "CSC/ImageFiles.h"
#include "imagefiles/OpenImageIOModule.h"

namespace CSC::imagefiles {

// The colour space the file's metadata says (for TIFF and JPEG the profile taken out of the file,
// see EmbeddedProfiles.h), filling colorSource, unusableProfile and warnings.
zel::ColorSpace ColorSpaceFromAttributes(const oiio::ColorAttributes& color, ImageFileFormat format,
                                         const std::vector<std::uint8_t>& profile, ImageFileInfo& info);

// The colour space's tags for a file of the format being written; formats or colour spaces that
// have none get nothing.
oiio::ColorAttributes ColorAttributesFor(const zel::ColorSpace& colorSpace, ImageFileFormat format);

}  // namespace CSC::imagefiles

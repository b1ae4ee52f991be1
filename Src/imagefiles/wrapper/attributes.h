// SPDX-License-Identifier: BSD-3-Clause
// The colour metadata of the library's files as OpenImageIO attributes: OpenEXR chromaticities
// and "cscColorSpace", TIFF and JPEG ICC profiles, DPX transfer and colorimetric codes.
#pragma once

#include <OpenImageIO/imageio.h>

#include "imagefiles/OpenImageIOModule.h"

namespace oiiowrapper {

// Whatever of them the file's image description holds (a reader's holds no profile: the library takes it
// out of the file first).
CSC::imagefiles::oiio::ColorAttributes ColorAttributesOf(const OIIO::ImageSpec& imageSpec);

// Each attribute that is set, into an image description to write.
void PutColorAttributes(const CSC::imagefiles::oiio::ColorAttributes& color, OIIO::ImageSpec& imageSpec);

}  // namespace oiiowrapper

// SPDX-License-Identifier: BSD-3-Clause
// What the library checks or takes out of a file before OpenImageIO 2.4 opens it, where that
// reader trusts the file: ICC profiles embedded in TIFF and JPEG files (it reads past the end of a
// damaged one, so the bytes it is given never name one), and the header sizes of DPX files.
#pragma once

#include <cstdint>
#include <vector>

#include "CSC/ImageFiles.h"

namespace CSC::imagefiles {

// The profile of the file's first image (JPEG APP2 "ICC_PROFILE" segments in order; TIFF tag
// 34675 of the first directory), empty when it has none; the bytes are changed so that no reader
// finds it there (the segments' identifier and the tag's number are altered).
std::vector<std::uint8_t> TakeEmbeddedProfile(ImageFileFormat format, std::vector<std::uint8_t>& bytes);

// False for a DPX file whose header sizes (image data offset, generic, industry and user header
// lengths, SMPTE ST 268) reach beyond the file: OpenImageIO 2.4 trusts the user header's length
// and aborts on one of gigabytes.
bool DPXHeaderFits(const std::vector<std::uint8_t>& bytes);

// Whether an OpenEXR file's headers can be walked (attributes within the file) and every part's
// data window holds at most maxPixels pixels: OpenEXR allocates for the window it is told of before
// a pixel is read.
enum class OpenEXRWindows { kFit, kTooLarge, kDamaged };
OpenEXRWindows CheckOpenEXRWindows(const std::vector<std::uint8_t>& bytes, std::uint64_t maxPixels);

}  // namespace CSC::imagefiles

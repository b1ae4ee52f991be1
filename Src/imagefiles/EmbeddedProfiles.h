// SPDX-License-Identifier: BSD-3-Clause
// ICC profiles embedded in TIFF and JPEG files, taken out by the library itself: OpenImageIO 2.4
// parses an embedded profile on opening and reads past the end of a damaged one, so the bytes it
// is given never name one.
#pragma once

#include <cstdint>
#include <vector>

#include "CSC/ImageFiles.h"

namespace CSC::imagefiles {

// The profile of the file's first image (JPEG APP2 "ICC_PROFILE" segments in order; TIFF tag
// 34675 of the first directory), empty when it has none; the bytes are changed so that no reader
// finds it there (the segments' identifier and the tag's number are altered).
std::vector<std::uint8_t> TakeEmbeddedProfile(ImageFileFormat format, std::vector<std::uint8_t>& bytes);

}  // namespace CSC::imagefiles

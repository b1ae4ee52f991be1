// SPDX-License-Identifier: BSD-3-Clause
// PNG files as image files: the codec's options and reports in the terms of CSC/ImageFiles.h, for
// the whole-frame and the row-by-row readers alike.
#pragma once

#include <string>

#include "CSC/ImageFiles.h"

namespace CSC::imagefiles {

// 16-bit files into float frames, the colour chunks, the read options' colour space and budget.
VF::PNGDecodeOptions PNGReadOptions(const ImageReadOptions& read);
// The file as the report says it.
void DescribePNG(const VF::PNGDecodeReport& report, const ImageReadOptions& read, ImageFileInfo& info);
// kImageFileDamaged with the message of a header libpng refused.
int DamagedPNGHeader(const std::string& path, std::string& error);
// Why the decoder gave no frame: kImageFileTooLarge or kImageFileDamaged, with the message.
int RefusedPNG(const VF::PNGDecodeReport& report, const std::string& path, std::string& error);

}  // namespace CSC::imagefiles

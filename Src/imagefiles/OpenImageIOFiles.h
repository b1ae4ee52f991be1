// SPDX-License-Identifier: BSD-3-Clause
// The formats other than PNG, read and written in memory through the OpenImageIO wrapper module;
// both calls give kImageFileFormatModuleMissing when it cannot be loaded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CSC/ImageFiles.h"

namespace CSC::imagefiles {

// The file's bytes (of a format found by its content) into a float B G R A frame in the colour
// space of its tags, or the one the options give, within their pixel budget. 0, or a code of
// ImageFiles.h with error naming path.
int ReadWithOpenImageIO(const std::uint8_t* bytes, std::size_t size, ImageFileFormat format, const std::string& path,
                        const ImageReadOptions& options, zel::InterfaceRef<zel::IVideoFrame>& frame,
                        ImageFileInfo& info, std::string& error);

// The frame encoded as the format at options.depth (which the format holds), with alpha when asked
// and the format has it. 0, or a code of ImageFiles.h with error naming name.
int EncodeWithOpenImageIO(const std::string& name, ImageFileFormat format,
                          const zel::InterfaceRef<zel::IVideoFrame>& frame, const ImageWriteOptions& options,
                          bool alpha, std::vector<std::uint8_t>& bytes, std::string& error);

}  // namespace CSC::imagefiles

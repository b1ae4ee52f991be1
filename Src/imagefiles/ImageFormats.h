// SPDX-License-Identifier: BSD-3-Clause
// What the library knows of each image file format: its names, signatures and depths.
#pragma once

#include <cstddef>
#include <cstdint>

#include "CSC/ImageFiles.h"

namespace CSC::imagefiles {

// The format whose signature the bytes start with; kUnknown when none.
ImageFileFormat FormatOfContent(const std::uint8_t* bytes, std::size_t size);

// OpenImageIO's name of the format's plugin ("openexr", "tiff", ...); nullptr for PNG and kUnknown.
const char* OpenImageIOPluginName(ImageFileFormat format);

// A file name the format's OpenImageIO plugin accepts, for in-memory files.
const char* InMemoryName(ImageFileFormat format);

// Bits of an integer depth (8, 10, 16), 0 for floats.
int IntegerBits(ImageSampleDepth depth);

}  // namespace CSC::imagefiles

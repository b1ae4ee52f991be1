// SPDX-License-Identifier: BSD-3-Clause
// PNG files as the commands read and write them.
#pragma once

#include <cstdint>
#include <string>

#include "CSC/CSC.h"
#include "VF/PNG.h"

using Frame = zel::InterfaceRef<zel::IVideoFrame>;
class Arguments;

// The pixels an image may have before the tool refuses it unread (--max-pixels): 2^26, 8192 x 8192,
// whose frames the commands hold in well under 4 GiB. A file of a few kilobytes can declare
// 16384 x 16384.
constexpr std::uint64_t kDefaultMaxPixels = std::uint64_t(1) << 26;
// --max-pixels N, or the default; throws UsageError for a value that is not a whole number from 1.
std::uint64_t MaxPixelsOf(const Arguments& arguments);

// Reads the PNG at path into an 8-bit frame (BGRA, or BGRX without transparency) in the colour space
// the file brings: its embedded ICC profile, or the default working space. A non-empty colorSpace
// replaces that one (--from). False with error set, naming the file, when it cannot be read, is not
// a PNG or is damaged, when it has more than maxPixels pixels (refused before its pixels are
// decoded, the message naming its size), and when memory runs out for it.
bool ReadImage(const std::string& path, const zel::ColorSpace& colorSpace, Frame& frame, std::string& error,
               std::uint64_t maxPixels = kDefaultMaxPixels);

// How the tool encodes PNG files: the image data deflated on every processor at once
// (PNGEncodeOptions::parallelDeflate), at the zlib level given.
VF::PNGEncodeOptions ToolEncodeOptions(VF::PNGCompression compression = VF::PNGCompression::kDefault);

// Encodes the frame as PNG and writes it at path as files/output_file.h describes: "-" is stdout,
// a new or regular file is replaced whole or not at all, a device or FIFO is streamed to. False
// with error set when the frame cannot be encoded or the file cannot be written.
bool WriteImage(const std::string& path, const Frame& frame, std::string& error,
                const VF::PNGEncodeOptions& options = ToolEncodeOptions());

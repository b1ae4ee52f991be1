// SPDX-License-Identifier: BSD-3-Clause
// Image files as the commands read and write them, through the library's image files
// (CSC/ImageFiles.h): PNG, OpenEXR, TIFF, DPX and JPEG, with their colour tags.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "CSC/CSC.h"
#include "CSC/ImageFiles.h"
#include "VF/PNG.h"

using Frame = zel::InterfaceRef<zel::IVideoFrame>;
class Arguments;

// The pixels an image may have before the tool refuses it unread (--max-pixels): 2^26, 8192 x 8192,
// whose frames the commands hold in well under 4 GiB. A file of a few kilobytes can declare
// 16384 x 16384.
constexpr std::uint64_t kDefaultMaxPixels = std::uint64_t(1) << 26;
// --max-pixels N, or the default; throws UsageError for a value that is not a whole number from 1.
std::uint64_t MaxPixelsOf(const Arguments& arguments);

// Reads the image at path (its format by its content) in the colour space its tags say, or the
// default working space when it has none. A non-empty colorSpace replaces that one (--from). False
// with error set, naming the file, when it cannot be read, is of no format the library reads, is
// damaged, or embeds an ICC profile that cannot be used and no colorSpace says what to use instead
// (frame then holds the image in the colour space of the next tag, for a caller that only shows it),
// when it has more than maxPixels pixels (refused before its pixels are decoded, the message naming
// its size), and when memory runs out for it.
bool ReadImage(const std::string& path, const zel::ColorSpace& colorSpace, Frame& frame, CSC::ImageFileInfo& info,
               std::string& error, std::uint64_t maxPixels = kDefaultMaxPixels);
bool ReadImage(const std::string& path, const zel::ColorSpace& colorSpace, Frame& frame, std::string& error,
               std::uint64_t maxPixels = kDefaultMaxPixels);

// ReadImage in steps, for a command that may read the image band by band: the bytes of the image
// at path ("-": stdin), the options it is read with, and what becomes of a result of reading them
// (CSC::DecodeImageFile's or CSC::ImageBandReader::Open's, with its info): true where ReadImage
// goes on, else false with ReadImage's message.
bool ReadImageBytes(const std::string& path, std::shared_ptr<const zel::RecycledMemory>& bytes, std::string& error);
CSC::ImageReadOptions ImageReadOptionsFor(const zel::ColorSpace& colorSpace, std::uint64_t maxPixels);
bool ImageReadSucceeded(const std::string& path, int result, const zel::ColorSpace& colorSpace,
                        const CSC::ImageFileInfo& info, std::uint64_t maxPixels, std::string& error);

// How the tool encodes PNG files: the image data deflated on every processor at once
// (PNGEncodeOptions::parallelDeflate), at the zlib level given.
VF::PNGEncodeOptions ToolEncodeOptions(VF::PNGCompression compression = VF::PNGCompression::kDefault);

// Encodes the frame as the options say (the format by the file name's extension, PNG for "-" and
// names without one) and writes it at path as files/output_file.h describes: "-" is stdout, a new
// or regular file is replaced whole or not at all, a device or FIFO is streamed to. False with
// error set when the frame cannot be encoded or the file cannot be written.
bool WriteImage(const std::string& path, const Frame& frame, const CSC::ImageWriteOptions& options, std::string& error);
// 8 bits for 8-bit frames, and for float frames half floats, 16 bits or float as the format holds
// them, with the colour tags: heat maps and other pictures the tool makes.
bool WriteImage(const std::string& path, const Frame& frame, std::string& error);

// The format a file written at path gets: its extension's, else PNG.
CSC::ImageFileFormat OutputFormat(const std::string& path);

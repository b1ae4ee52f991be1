// PNG files as the commands read and write them.
#pragma once

#include <string>

#include "CSC/CSC.h"
#include "VF/PNG.h"

using Frame = zel::InterfaceRef<zel::IVideoFrame>;

// Reads the PNG at path into an 8-bit frame (BGRA, or BGRX without transparency) in the colour space
// the file brings: its embedded ICC profile, or the default working space. A non-empty colorSpace
// replaces that one (--from). False with error set, naming the file, when it cannot be read, is not
// a PNG or is damaged.
bool ReadImage(const std::string& path, const zel::ColorSpace& colorSpace, Frame& frame, std::string& error);

// How the tool encodes PNG files: the image data deflated on every processor at once
// (PNGEncodeOptions::parallelDeflate), at the zlib level given.
VF::PNGEncodeOptions ToolEncodeOptions(VF::PNGCompression compression = VF::PNGCompression::kDefault);

// Encodes the frame as PNG and writes it at path as files/output_file.h describes: "-" is stdout,
// a new or regular file is replaced whole or not at all, a device or FIFO is streamed to. False
// with error set when the frame cannot be encoded or the file cannot be written.
bool WriteImage(const std::string& path, const Frame& frame, std::string& error,
                const VF::PNGEncodeOptions& options = ToolEncodeOptions());

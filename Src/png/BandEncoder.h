// SPDX-License-Identifier: BSD-3-Clause
// A PNG file written a band of frame rows at a time that is byte for byte the file CompressPNG
// writes of the whole frame with the same options, so that a conversion from file to file can hold
// one band instead of the picture.
#pragma once

#include <png.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "VF/PNG.h"
#include "png/LibpngGlue.h"
#include "png/ParallelDeflate.h"

namespace VF::png {

struct EncodedOutput;

class PNGBandEncoder {
public:
    PNGBandEncoder();
    ~PNGBandEncoder();
    PNGBandEncoder(const PNGBandEncoder&) = delete;
    PNGBandEncoder& operator=(const PNGBandEncoder&) = delete;

    // Writes everything before the image data as CompressPNG does for a frame of that size, aspect
    // ratio and colour space with the options, less the cLLI chunk (Finish takes it). False when
    // libpng's structures cannot be had; libpng's errors are thrown as VF::PNGException.
    bool Open(int width, int height, const zel::PixelAspectRatio& pixelAspectRatio, const zel::ColorSpace& colorSpace,
              bool alpha, const PNGEncodeOptions& options);

    // The band's rows, top first, after the rows before: its samples made as CompressPNG makes
    // them of a whole frame (8 bits through a copy into A R G B, 16 bits rounded from floats).
    // False when they cannot be had; libpng's and zlib's errors are thrown.
    bool WriteBand(const zel::InterfaceRef<zel::IVideoFrame>& band);

    // Ends the file after its last row, with cLLI where CompressPNG puts it when a level is given.
    // Empty when the encoding failed.
    std::shared_ptr<zel::RecycledMemory> Finish(const std::optional<PNGContentLightLevel>& level);

private:
    void WritePrefix(png_structp png, png_infop info, const std::optional<PNGContentLightLevel>& level) const;
    void WriteImageData(const std::uint8_t* data, std::size_t size);

    LibpngStructs structs_;
    std::unique_ptr<EncodedOutput> output_;
    std::unique_ptr<DeflateStream> deflate_;
    std::vector<std::uint8_t> idat_;  // stream bytes of the next IDAT chunk
    int width_ = 0;
    int height_ = 0;
    zel::PixelAspectRatio pixelAspectRatio_;
    zel::ColorSpace colorSpace_;
    bool alpha_ = false;
    PNGEncodeOptions options_;
    std::size_t prefixEnd_ = 0;
    std::vector<std::uint8_t> row_;
};

}  // namespace VF::png

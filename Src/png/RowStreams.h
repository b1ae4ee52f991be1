// SPDX-License-Identifier: BSD-3-Clause
// PNG files read and written a band of rows at a time, as float B G R A, so that a conversion from
// file to file never holds the whole picture decoded.
#pragma once

#include <png.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "VF/PNG.h"
#include "png/Decode.h"
#include "png/LibpngGlue.h"

namespace VF::png {

class PNGRowReader {
public:
    PNGRowReader() : structs_(Direction::kRead) {}

    // Reads the header and the colour chunks as DecompressPNG does with the options' samples and
    // the colour chunks, filling the report. False when the file is not read row by row: not a
    // PNG, interlaced, above the options' pixel bound, or image data too short for its header
    // (report says which). libpng's errors in the header are thrown as VF::PNGException.
    bool Open(const std::shared_ptr<const zel::RecycledMemory>& input, const PNGDecodeOptions& options,
              PNGDecodeReport& report);

    int Width() const { return int(header_.width); }
    int Height() const { return int(header_.height); }
    const zel::ColorSpace& ColorSpace() const { return colorSpace_; }
    const zel::PixelAspectRatio& PixelAspectRatio() const { return pixelAspectRatio_; }
    // The format DecompressPNG gives the rows in: kPixelFormat_BGRA_4444_32f, or 8-bit B G R A or
    // B G R X.
    zel::PixelFormat Format() const { return format_; }

    // The next count rows, top first, into rows floatsPerRow apart: each sample code / largest
    // code, alpha 1 where the file has none. For the float format only. libpng's errors are
    // thrown as VF::PNGException.
    void ReadRows(float* rows, std::size_t floatsPerRow, int count);
    // The next rows, top first, one into each line, in the format.
    void ReadLines(const std::vector<png_bytep>& lines);
    // After the last row: the chunks after the image data, read and checked as DecompressPNG reads
    // them.
    void Finish();

private:
    void ReadRow(png_bytep line);

    LibpngStructs structs_;
    ReadSource source_;
    PNGHeader header_;
    int bytesPerSample_ = 1;
    zel::PixelFormat format_ = zel::kPixelFormat_BGRA_4444_32f;
    std::vector<png_byte> row_;
    zel::ColorSpace colorSpace_;
    zel::PixelAspectRatio pixelAspectRatio_;
};

class PNGRowWriter {
public:
    PNGRowWriter() : structs_(Direction::kWrite) {}

    // Writes the header and every chunk before the image data as CompressPNG does with the options
    // (bit depth, colour chunks, mDCV; its cLLI is written by Finish). False when libpng's
    // structures cannot be had; libpng's errors are thrown as VF::PNGException.
    bool Open(int width, int height, const zel::PixelAspectRatio& pixelAspectRatio, const zel::ColorSpace& colorSpace,
              bool alpha, const PNGEncodeOptions& options);

    // The next count rows of float B G R A, top first, rounded to the depth's nearest codes.
    void WriteRows(const float* rows, std::size_t floatsPerRow, int count);

    // Ends the file; a content light level goes in as cLLI before the first IDAT (it is known only
    // once every row has gone by). Empty when the encoding failed.
    std::shared_ptr<zel::RecycledMemory> Finish(const std::optional<PNGContentLightLevel>& level);

private:
    LibpngStructs structs_;
    std::shared_ptr<zel::RecycledMemory> output_;
    std::unique_ptr<MemorySink> sink_;
    int width_ = 0;
    int bitDepth_ = 8;
    bool alpha_ = false;
    std::vector<png_byte> row_;
};

}  // namespace VF::png

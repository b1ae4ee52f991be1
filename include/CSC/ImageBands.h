// SPDX-License-Identifier: BSD-3-Clause
// PNG files read and written a band of rows at a time, for programs that convert from file to file
// without holding a picture decoded whole: the frames hold what CSC::DecodeImageFile would give of
// the whole picture, band by band, and a file written band by band is byte for byte the one
// CSC::EncodeImageFile writes of the whole frame. A band goes through any per-pixel step in
// between (CSC::ConvertAnyToAny, CSC::ConvertFrame) with the results that step gives the whole
// frame.
//
// Each object serves one file on one thread; several may run at once.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "CSC/ImageFiles.h"
#include "VF/PNG.h"
#include "mediaframework.h"

namespace CSC {

// ImageBandReader::Open: the file is not read band by band (another format than PNG, an interlaced
// PNG, a PNG whose rows libpng cannot give as four samples a pixel): DecodeImageFile reads it whole.
constexpr int kImageFileReadWhole = 1;

class ImageBandReader {
public:
    ImageBandReader();
    ~ImageBandReader();
    ImageBandReader(const ImageBandReader&) = delete;
    ImageBandReader& operator=(const ImageBandReader&) = delete;

    // Reads the file's header and colour tags into info, with DecodeImageFile's results and
    // messages for them (a damaged header, more pixels than the bounds, image data too short for
    // the header, memory), or kImageFileReadWhole with info cleared. An unusable embedded profile
    // is reported in info as DecodeImageFile reports it. The bytes are kept until the reader goes.
    int Open(const std::shared_ptr<const zel::RecycledMemory>& bytes, const std::string& name,
             const ImageReadOptions& options, ImageFileInfo& info, std::string& error);

    int Width() const;
    int Height() const;
    int RowsLeft() const;
    // What DecodeImageFile's frame would have: 8-bit B G R A (transparency in the file) or B G R X
    // for files of 8 bits a sample or fewer, kPixelFormat_BGRA_4444_32f for 16-bit ones; the colour
    // space of the tags or the options; the aspect ratio of pHYs.
    zel::PixelFormat Format() const;
    const zel::ColorSpace& ColorSpace() const;
    const zel::PixelAspectRatio& PixelAspectRatio() const;

    // The next rows rows of the picture (1 to RowsLeft()) into band, top first: band is reused when
    // it is a frame of the format, the width and rows rows, else replaced by a new one. 0;
    // kImageFileDamaged when the image data cannot be read (error says so, naming the file);
    // kImageFileOutOfMemory when no frame can be had; kImageFileUnreadable for rows out of range.
    int ReadBand(int rows, zel::InterfaceRef<zel::IVideoFrame>& band, std::string& error);

    // After the last band: the chunks after the image data are read and checked as DecodeImageFile
    // checks them. 0, or kImageFileDamaged.
    int Finish(std::string& error);

private:
    struct State;
    std::unique_ptr<State> state_;
};

class ImageBandWriter {
public:
    ImageBandWriter();
    ~ImageBandWriter();
    ImageBandWriter(const ImageBandWriter&) = delete;
    ImageBandWriter& operator=(const ImageBandWriter&) = delete;

    // Starts the file name names (for its format and for messages) of width x height pixels, as
    // EncodeImageFile writes a frame of that aspect ratio and colour space with the options. Only
    // PNG is written band by band: kImageFileCannotWrite for another format (ImageFileFormatForPath
    // of name when options.format is kUnknown) and for a depth PNG does not hold. options.alpha
    // empty is no alpha channel; options.contentLightLevel stands when Finish is given none.
    int Open(const std::string& name, int width, int height, const zel::PixelAspectRatio& pixelAspectRatio,
             const zel::ColorSpace& colorSpace, const ImageWriteOptions& options, std::string& error);

    // The band's rows after those written before, top first: a frame of the width in any format
    // EncodeImageFile takes, whose samples are made as EncodeImageFile makes them of a whole frame.
    // 0; kImageFileCannotWrite (more rows than the picture has, another width, an encoder failure)
    // or kImageFileOutOfMemory, with error set.
    int WriteBand(const zel::InterfaceRef<zel::IVideoFrame>& band, std::string& error);

    // Ends the file once every row is written; the content light level (cLLI, PQ and HLG files),
    // known only once every row has gone by, goes where EncodeImageFile puts it. bytes is the
    // whole file. 0, or kImageFileCannotWrite or kImageFileOutOfMemory.
    int Finish(const std::optional<VF::PNGContentLightLevel>& contentLightLevel,
               std::shared_ptr<zel::RecycledMemory>& bytes, std::string& error);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// ContentLightLevel of a picture gathered band by band: 8-bit B G R A and B G R X bands as they
// are, others as floats measured as 16-bit codes.
class ContentLightLevelMeter {
public:
    // Empty results for a colour space that is not PQ or HLG (IsHighDynamicRange).
    explicit ContentLightLevelMeter(const zel::ColorSpace& colorSpace);
    ~ContentLightLevelMeter();
    ContentLightLevelMeter(const ContentLightLevelMeter&) = delete;
    ContentLightLevelMeter& operator=(const ContentLightLevelMeter&) = delete;

    // False when the band's samples cannot be read.
    bool Add(const zel::InterfaceRef<zel::IVideoFrame>& band);
    std::optional<VF::PNGContentLightLevel> Result() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace CSC

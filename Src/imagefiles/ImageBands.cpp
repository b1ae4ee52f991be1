// SPDX-License-Identifier: BSD-3-Clause
// PNG files band by band over the codec's row reader and band encoder, with the results and
// messages of the whole-file functions.
#include "CSC/ImageBands.h"

#include <new>
#include <stdexcept>

#include "framelibrary.h"
#include "imagefiles/ImageFormats.h"
#include "imagefiles/LightLevels.h"
#include "imagefiles/PNGReports.h"
#include "png/BandEncoder.h"
#include "png/RowStreams.h"
#include "renderer.h"

namespace CSC {

using Frame = zel::InterfaceRef<zel::IVideoFrame>;

namespace {

// ReadBand and Finish share this wording, so damage reads the same whether it shows up in a row or
// only after the last one.
std::string DamagedImageData(const std::string& name) {
    return name + " is a damaged PNG file: its image data cannot be read";
}

}  // namespace

// Rows come out strictly from top to bottom: there is no seeking, and rowsRead is the only record
// of the position. Open must succeed before the size, format and row calls mean anything.
struct ImageBandReader::State {
    VF::png::PNGRowReader reader;
    std::string name;
    // Counts rows of successful ReadBand calls only, so it never exceeds the height. With a height
    // of 100 and two bands of 32 read, RowsLeft gives 36.
    int rowsRead = 0;
};

ImageBandReader::ImageBandReader() : state_(std::make_unique<State>()) {}
ImageBandReader::~ImageBandReader() = default;

int ImageBandReader::Open(const std::shared_ptr<const zel::RecycledMemory>& bytes, const std::string& name,
                          const ImageReadOptions& options, ImageFileInfo& info, std::string& error) {
    // A fresh state drops the previous file's reader and row count, so one object can open several
    // files in turn.
    state_ = std::make_unique<State>();
    state_->name = name;
    info = ImageFileInfo();
    error.clear();
    // The null tests must come first, since FormatOfContent is given the pointer.
    // kImageFileReadWhole with an empty error is no failure of the file: it sends the caller to
    // the whole-file functions, which then judge the bytes.
    if (!bytes || !bytes->data() || imagefiles::FormatOfContent(bytes->data(), bytes->size()) != ImageFileFormat::kPNG)
        return kImageFileReadWhole;
    VF::PNGDecodeReport report;
    bool opened = false;
    try {
        opened = state_->reader.Open(bytes, imagefiles::PNGReadOptions(options), report);
    } catch (const VF::PNGException&) {
        // The exception skips DescribePNG below, so the format is set by hand; the signature
        // already matched, and the caller still learns what kind of file was damaged.
        info.format = ImageFileFormat::kPNG;
        return imagefiles::DamagedPNGHeader(name, error);
    } catch (const std::bad_alloc&) {
        error = "no memory to read " + name;
        return kImageFileOutOfMemory;
    }
    imagefiles::DescribePNG(report, options, info);
    // Tested before opened, so a picture refused for its size or for too little data is reported
    // as such and is not sent on to be read whole.
    if (report.tooLarge || report.dataTooShort) return imagefiles::RefusedPNG(report, name, error);
    if (!opened) {
        // The description is cleared because the whole-file read that follows fills in its own.
        info = ImageFileInfo();
        return kImageFileReadWhole;
    }
    return 0;
}

int ImageBandReader::Width() const { return state_->reader.Width(); }
int ImageBandReader::Height() const { return state_->reader.Height(); }
int ImageBandReader::RowsLeft() const { return Height() - state_->rowsRead; }
zel::PixelFormat ImageBandReader::Format() const { return state_->reader.Format(); }
const zel::ColorSpace& ImageBandReader::ColorSpace() const { return state_->reader.ColorSpace(); }
const zel::PixelAspectRatio& ImageBandReader::PixelAspectRatio() const { return state_->reader.PixelAspectRatio(); }

// Fills band with the next rows of the picture. The caller may pass the same frame each time: it
// is overwritten when its format and size fit, and replaced otherwise.
int ImageBandReader::ReadBand(int rows, Frame& band, std::string& error) {
    // A request past the end is refused rather than shortened, so callers clamp the last band
    // themselves: with 4 rows left, asking for 32 fails.
    if (rows < 1 || rows > RowsLeft()) {
        error = state_->name + ": " + std::to_string(rows) + " rows asked for where " + std::to_string(RowsLeft()) +
                " are left";
        return kImageFileUnreadable;
    }
    // Equal bands need one allocation for the whole picture. A height of 100 read in bands of 32
    // allocates a second time for the last 4 rows, because the height must match exactly.
    const bool reused = !band.empty() && band->GetPixelType() == Format() && band->GetBounds().width == Width() &&
                        band->GetBounds().height == rows;
    if (!reused) {
        // The old reference is let go before the new frame is made, so this function does not keep
        // two bands alive at once.
        band = Frame();
        if (VF::CreateVideoFrame(band, Format(), Width(), rows, PixelAspectRatio(), ColorSpace(), false, false) != 0 ||
            band.empty()) {
            error = "no memory for a band of " + std::to_string(Width()) + " x " + std::to_string(rows) +
                    " pixels of " + state_->name;
            return kImageFileOutOfMemory;
        }
        band->SetFieldType(zel::kFieldType_Progressive);
    }
    const auto memory = band.Query<zel::IVideoFrameMemoryAccess>();
    const auto pixels2D = band.Query<zel::IVideoFrame2DPixelMemoryAccess>();
    const int renderFormat = Format() == zel::kPixelFormat_BGRA_4444_32f ? kIRFormat_BGRA_32f : kIRFormat_BGRA_8u;
    try {
        state_->reader.ReadLines(
            VF::png::PictureRows(memory->GetBaseAddress(), pixels2D->GetRowBytes(), rows, renderFormat));
    } catch (const VF::PNGException&) {
        error = DamagedImageData(state_->name);
        return kImageFileDamaged;
    } catch (const std::bad_alloc&) {
        error = "no memory to read " + state_->name;
        return kImageFileOutOfMemory;
    }
    // Reached only when every row of the band was decoded; a failed band leaves the count where it
    // was.
    state_->rowsRead += rows;
    return 0;
}

// Ends the read once all rows are out. The reader's own Finish can still throw here, so a file
// whose rows all decoded may yet be reported as damaged; callers need this result before relying
// on the picture.
int ImageBandReader::Finish(std::string& error) {
    if (RowsLeft() != 0) {
        error = state_->name + ": " + std::to_string(RowsLeft()) + " rows were not read";
        return kImageFileUnreadable;
    }
    try {
        state_->reader.Finish();
    } catch (const VF::PNGException&) {
        error = DamagedImageData(state_->name);
        return kImageFileDamaged;
    }
    return 0;
}

// The size given to Open is kept so that WriteBand and Finish can hold the caller to exactly
// height rows of width pixels.
struct ImageBandWriter::State {
    VF::png::PNGBandEncoder encoder;
    std::string name;
    int width = 0;
    int height = 0;
    int rowsWritten = 0;
    // The level known at Open, if any; Finish uses it when it is given none.
    std::optional<VF::PNGContentLightLevel> contentLightLevel;
};

ImageBandWriter::ImageBandWriter() : state_(std::make_unique<State>()) {}
ImageBandWriter::~ImageBandWriter() = default;

namespace {

// Returns the code as well as setting the message, so that a failing step is a single return
// statement.
int CannotEncode(const std::string& name, std::string& error) {
    error = "cannot encode " + name + " as PNG";
    return kImageFileCannotWrite;
}

int NoMemoryToEncode(const std::string& name, std::string& error) {
    error = "no memory to encode " + name;
    return kImageFileOutOfMemory;
}

}  // namespace

int ImageBandWriter::Open(const std::string& name, int width, int height, const zel::PixelAspectRatio& pixelAspectRatio,
                          const zel::ColorSpace& colorSpace, const ImageWriteOptions& options, std::string& error) {
    state_ = std::make_unique<State>();
    State& s = *state_;
    s.name = name;
    s.width = width;
    s.height = height;
    s.contentLightLevel = options.contentLightLevel;
    error.clear();
    // A format set in the options wins over the extension of name; the extension decides only for
    // kUnknown.
    const ImageFileFormat format =
        options.format != ImageFileFormat::kUnknown ? options.format : ImageFileFormatForPath(name);
    if (format != ImageFileFormat::kPNG) {
        error = name + ": only PNG files are written band by band";
        return kImageFileCannotWrite;
    }
    if (!ImageFileFormatHoldsDepth(format, options.depth)) {
        error = std::string(ImageFileFormatName(format)) + " does not hold samples of depth " +
                ImageSampleDepthName(options.depth) + " (" + name + ")";
        return kImageFileCannotWrite;
    }
    if (width < 1 || height < 1) return CannotEncode(name, error);
    // As EncodeImageFile hands a frame to the codec.
    VF::PNGEncodeOptions png = options.png;
    // The general write options override the same fields of options.png, whatever the caller put
    // there.
    png.bitDepth = options.depth == ImageSampleDepth::k16 ? VF::PNGBitDepth::k16 : VF::PNGBitDepth::k8;
    png.colorSpaceChunks = options.colorTags;
    png.masteringDisplay = options.masteringDisplay;
    // Held back from the encoder at this point, because the level is usually known only after the
    // rows have been measured; Finish hands it over.
    png.contentLightLevel.reset();
    try {
        if (!s.encoder.Open(width, height, pixelAspectRatio, colorSpace, options.alpha.value_or(false), png))
            return CannotEncode(name, error);
    } catch (const std::bad_alloc&) {
        // Must precede the next handler: std::bad_alloc derives from std::exception and would
        // otherwise be reported as an encoding failure.
        return NoMemoryToEncode(name, error);
    } catch (const std::exception&) {  // libpng's and zlib's errors
        return CannotEncode(name, error);
    }
    return 0;
}

int ImageBandWriter::WriteBand(const Frame& band, std::string& error) {
    State& s = *state_;
    // The empty test guards the calls through band. The width must match exactly, while the height
    // may be anything up to the rows left: at 96 of 100 rows, a band of 4 fits and one of 32 is
    // refused.
    if (band.empty() || band->GetBounds().width != s.width || band->GetBounds().height > s.height - s.rowsWritten) {
        error = "cannot encode " + s.name + ": a band of " +
                (band.empty() ? std::string("no frame")
                              : std::to_string(band->GetBounds().width) + " x " +
                                    std::to_string(band->GetBounds().height) + " pixels") +
                " does not fit the " + std::to_string(s.height - s.rowsWritten) + " rows of " +
                std::to_string(s.width) + " pixels left";
        return kImageFileCannotWrite;
    }
    try {
        if (!s.encoder.WriteBand(band)) return CannotEncode(s.name, error);
    } catch (const std::bad_alloc&) {
        return NoMemoryToEncode(s.name, error);
    } catch (const std::exception&) {
        return CannotEncode(s.name, error);
    }
    s.rowsWritten += band->GetBounds().height;
    return 0;
}

// Produces the file's bytes once every row is written. bytes is cleared first, so a refusal or an
// exception leaves it null.
int ImageBandWriter::Finish(const std::optional<VF::PNGContentLightLevel>& contentLightLevel,
                            std::shared_ptr<zel::RecycledMemory>& bytes, std::string& error) {
    State& s = *state_;
    bytes.reset();
    if (s.rowsWritten != s.height) {
        error = "cannot encode " + s.name + ": " + std::to_string(s.rowsWritten) + " of its " +
                std::to_string(s.height) + " rows were written";
        return kImageFileCannotWrite;
    }
    try {
        // A level passed here, typically measured while the bands went by, takes precedence over
        // the one from Open; with neither, the encoder gets none.
        bytes = s.encoder.Finish(contentLightLevel ? contentLightLevel : s.contentLightLevel);
    } catch (const std::bad_alloc&) {
        return NoMemoryToEncode(s.name, error);
    } catch (const std::exception&) {
        return CannotEncode(s.name, error);
    }
    if (!bytes || bytes->size() == 0) return CannotEncode(s.name, error);
    return 0;
}

// The meter exists only for PQ and HLG colour spaces; its absence means there is nothing to
// measure, not an error.
struct ContentLightLevelMeter::State {
    std::optional<imagefiles::LightLevelMeter> meter;
};

ContentLightLevelMeter::ContentLightLevelMeter(const zel::ColorSpace& colorSpace) : state_(std::make_unique<State>()) {
    if (IsHighDynamicRange(colorSpace)) state_->meter.emplace(colorSpace);
}
ContentLightLevelMeter::~ContentLightLevelMeter() = default;

// For other colour spaces a band is accepted unmeasured, so callers can run the same loop for
// every picture. False means an empty band or one whose samples could not be reached.
bool ContentLightLevelMeter::Add(const Frame& band) {
    if (band.empty()) return false;
    return !state_->meter || state_->meter->AddFrame(band);
}

// Covers the bands added so far, so it is asked for after the last one.
std::optional<VF::PNGContentLightLevel> ContentLightLevelMeter::Result() const {
    if (!state_->meter) return std::nullopt;
    return state_->meter->Result();
}

}  // namespace CSC

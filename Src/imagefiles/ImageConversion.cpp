// SPDX-License-Identifier: BSD-3-Clause
// Image files converted from file to file: PNG to PNG a band of rows at a time, everything else
// through whole frames.
#include <algorithm>
#include <new>
#include <optional>
#include <tuple>

#include "CSC/CSC.h"
#include "CSC/ImageFiles.h"
#include "VF/VideoFrameManipulators.h"
#include "framelibrary.h"
#include "imagefiles/FileBytes.h"
#include "imagefiles/ImageFormats.h"
#include "imagefiles/LightLevels.h"
#include "imagefiles/PNGReports.h"
#include "png/RowStreams.h"

namespace CSC {

namespace {

using Frame = zel::InterfaceRef<zel::IVideoFrame>;

// Rows converted at once: enough for the converter's call to cost nothing beside its pixels, few
// enough that a band of an 8K picture is a few megabytes.
constexpr int kBandRows = 32;

// Quotes the first warning gathered while the input was described, as the likeliest reason, and
// falls back to a general one when there is none.
int UnusableProfile(const std::string& name, const ImageFileInfo& info, std::string& error) {
    error = name + " embeds an ICC profile that cannot be used (" +
            (info.warnings.empty() ? std::string("the colour engine refuses it") : info.warnings.front()) + ")";
    return kImageFileUnusableProfile;
}

// What the output is written with, once the input is known.
bool OutputOptions(const std::string& outName, const ImageFileInfo& input, const ImageConversion& conversion,
                   ImageWriteOptions& write, std::string& error) {
    // Starts from the caller's options and then replaces the fields that depend on the input or
    // the target. Both conversion paths come through here, so they choose format, depth and
    // metadata alike.
    write = conversion.write;
    if (write.format == ImageFileFormat::kUnknown) write.format = ImageFileFormatForPath(outName);
    if (write.format == ImageFileFormat::kUnknown) {
        error = outName + ": the file name's extension names no format the library writes";
        return false;
    }
    // A depth the caller asked for is taken as it is and may be refused just below; otherwise
    // ConversionDepth picks one from the input, the target and the format.
    write.depth = conversion.depth.value_or(ConversionDepth(input, conversion.to, write.format));
    if (!ImageFileFormatHoldsDepth(write.format, write.depth)) {
        error = outName + ": " + ImageFileFormatName(write.format) + " does not hold samples of depth " +
                ImageSampleDepthName(write.depth);
        return false;
    }
    // Alpha follows the input, overriding any choice in conversion.write.
    write.alpha = input.hasAlpha;
    write.masteringDisplay = MasteringDisplayFor(conversion.to);
    // A level supplied by the caller would describe other samples; each path measures the
    // converted ones and sets its own.
    write.contentLightLevel.reset();
    return true;
}

// Compared as float on both sides, the only format the band path converts in. A true result lets
// that path skip the converter altogether.
bool Equivalent(const zel::ColorSpace& a, const zel::ColorSpace& b) {
    return AreColorSpacesEquivalent(a, b, zel::kPixelFormat_BGRA_4444_32f, zel::kPixelFormat_BGRA_4444_32f,
                                    zel::kMatchColorSpace_All);
}

// PNG to PNG, band by band: no picture is held whole, only the files' bytes and one band of floats.
// Returns 1 when the input is not read row by row (interlaced), for the whole-frame path.
int ConvertInBands(const std::shared_ptr<const zel::RecycledMemory>& input, const std::string& inName,
                   const std::string& outName, const ImageReadOptions& read, const ImageConversion& conversion,
                   std::shared_ptr<zel::RecycledMemory>& output, ImageFileInfo& info, std::string& error) {
    VF::png::PNGRowReader reader;
    VF::PNGDecodeReport report;
    bool opened = false;
    try {
        VF::PNGDecodeOptions options = imagefiles::PNGReadOptions(read);
        // Floats whatever the file's depth, so one band layout serves the reader, converter, meter
        // and writer.
        options.samples = VF::PNGDecodedSamples::kFloat;
        opened = reader.Open(input, options, report);
    } catch (const VF::PNGException&) {
        return imagefiles::DamagedPNGHeader(inName, error);
    }
    imagefiles::DescribePNG(report, read, info);
    // Refusals are settled before the test of opened, so a picture over the limits does not get a
    // second try through the whole-frame path.
    if (report.tooLarge || report.dataTooShort) return imagefiles::RefusedPNG(report, inName, error);
    if (!opened) return 1;
    // A colour space named by the caller stands in for the profile, so an unusable one stops the
    // conversion only when none was named.
    if (info.unusableProfile && read.colorSpace.empty()) return UnusableProfile(inName, info, error);
    ImageWriteOptions write;
    if (!OutputOptions(outName, info, conversion, write, error)) return kImageFileCannotWrite;

    const int width = reader.Width(), height = reader.Height();
    // A picture of fewer than 32 rows gets a band of just its own height.
    const int bandRows = std::min(kBandRows, height);
    const zel::ColorSpace from = reader.ColorSpace();
    Frame band;
    if (VF::CreateVideoFrame(band, zel::kPixelFormat_BGRA_4444_32f, width, bandRows, reader.PixelAspectRatio(), from,
                             false, false) != 0 ||
        band.empty()) {
        error = "no memory for a band of " + std::to_string(width) + " x " + std::to_string(bandRows) + " pixels";
        return kImageFileOutOfMemory;
    }
    VF::png::PNGRowWriter writer;
    VF::PNGEncodeOptions png = write.png;
    png.bitDepth = write.depth == ImageSampleDepth::k16 ? VF::PNGBitDepth::k16 : VF::PNGBitDepth::k8;
    png.colorSpaceChunks = write.colorTags;
    png.masteringDisplay = write.masteringDisplay;
    const bool convert = !Equivalent(from, conversion.to);
    const bool measure = IsHighDynamicRange(conversion.to);
    std::optional<imagefiles::LightLevelMeter> meter;
    if (measure) meter.emplace(conversion.to);
    try {
        if (!writer.Open(width, height, reader.PixelAspectRatio(), conversion.to, info.hasAlpha, png)) {
            error = "cannot encode " + outName + " as PNG";
            return kImageFileCannotWrite;
        }
        // With a height of 100 the bands start at 0, 32, 64 and 96, and the last has 4 rows.
        for (int y = 0; y < height; y += bandRows) {
            const int rows = std::min(bandRows, height - y);
            // Looks the memory up anew at each call, because band may refer to a different frame
            // after a conversion. The stride is turned from bytes into floats, the unit the row
            // calls take.
            auto floatsOf = [&band] {
                return std::pair<float*, std::size_t>(
                    static_cast<float*>(band.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress()),
                    std::size_t(band.Query<zel::IVideoFrame2DPixelMemoryAccess>()->GetRowBytes()) / sizeof(float));
            };
            auto [pixels, floatsPerRow] = floatsOf();
            reader.ReadRows(pixels, floatsPerRow, rows);
            if (convert) {
                // Takes the whole frame and no row count, so in a short last band the rows below
                // the valid ones are converted too. They are harmless: the meter and the writer
                // are told rows, not bandRows.
                const int converted = ConvertFrame(band, from, zel::kPixelFormat_BGRA_4444_32f, conversion.to,
                                                   zel::kPixelFormat_BGRA_4444_32f, conversion.settings);
                if (converted != 0) {
                    error = inName + ": the conversion failed with code " + std::to_string(converted);
                    return converted;
                }
                // A converter may hand back another frame holding the result.
                std::tie(pixels, floatsPerRow) = floatsOf();
            }
            // Measured after conversion and at the output's depth, so the level describes the
            // samples as stored. A value of 0.5 counts as code 32768 at 16 bits, but at 8 bits as
            // 128 x 257 = 32896.
            if (meter)
                meter->AddFloatRows(pixels, floatsPerRow, width, rows, png.bitDepth == VF::PNGBitDepth::k16 ? 16 : 8);
            writer.WriteRows(pixels, floatsPerRow, rows);
        }
        // The level is complete only now that every row has been measured; without a meter none is
        // passed.
        output = writer.Finish(meter ? std::optional<VF::PNGContentLightLevel>(meter->Result()) : std::nullopt);
    } catch (const VF::PNGException&) {
        error = inName + " is a damaged PNG file: its image data cannot be read";
        return kImageFileDamaged;
    }
    if (!output) {
        error = "cannot encode " + outName + " as PNG";
        return kImageFileCannotWrite;
    }
    return 0;
}

// Any format to any other: the decoded frame copied into the output's colour space (in its own
// 8-bit format when the output is 8-bit too, else in float), then encoded.
int ConvertWhole(const std::shared_ptr<const zel::RecycledMemory>& input, const std::string& inName,
                 const std::string& outName, const ImageReadOptions& read, const ImageConversion& conversion,
                 std::shared_ptr<zel::RecycledMemory>& output, ImageFileInfo& info, std::string& error) {
    Frame source;
    const int decoded = DecodeImageFile(input, inName, read, source, info, error);
    if (decoded != 0) return decoded;
    if (info.unusableProfile && read.colorSpace.empty()) return UnusableProfile(inName, info, error);
    ImageWriteOptions write;
    if (!OutputOptions(outName, info, conversion, write, error)) return kImageFileCannotWrite;
    const zel::Rect bounds = source->GetBounds();
    const zel::PixelFormat sourceFormat = source->GetPixelType();
    // The 8-bit format is kept only when both ends are 8-bit. An 8-bit source bound for a 16-bit
    // file goes through float, as an 8-bit destination would round the result to 256 steps before
    // it was written.
    const bool eightBit = write.depth == ImageSampleDepth::k8 && sourceFormat != zel::kPixelFormat_BGRA_4444_32f;
    const zel::PixelFormat format = eightBit ? sourceFormat : zel::kPixelFormat_BGRA_4444_32f;
    Frame destination;
    if (VF::CreateVideoFrame(destination, format, bounds.width, bounds.height, source->GetPixelAspectRatio(),
                             conversion.to, false, false) != 0 ||
        destination.empty()) {
        error = "no memory for the " + std::to_string(bounds.width) + " x " + std::to_string(bounds.height) +
                " frame of the result of " + inName;
        return kImageFileOutOfMemory;
    }
    destination->SetFieldType(zel::kFieldType_Progressive);
    const int copied =
        VF::VideoFrameManipulators::CopyFrame(source, destination, conversion.quality, conversion.settings);
    // Lets go of the decoded picture before encoding, which needs memory of its own beside the
    // destination.
    source = Frame();
    const zel::Rect result = destination->GetBounds();
    // Besides a negative code, a destination that comes back in another format or size counts as
    // failure, since the encoder below relies on both. Such a mismatch has no negative code to
    // return, so it becomes kImageFileCannotWrite.
    if (copied < 0 || destination->GetPixelType() != format || result.width != bounds.width ||
        result.height != bounds.height) {
        error = inName + ": the conversion failed with code " + std::to_string(copied);
        return copied < 0 ? copied : kImageFileCannotWrite;
    }
    // Measured on the converted frame, not the source; it stays empty when the target is neither
    // PQ nor HLG.
    write.contentLightLevel = ContentLightLevel(destination);
    return EncodeImageFile(outName, destination, write, output, error);
}

}  // namespace

// Starts from the input's depth and raises 8 bits to 16 for PQ and HLG, whose wide range shows
// banding in 8-bit steps. The output format has the last word: an 8-bit input going to PQ asks for
// k16, and DefaultDepthForFormat settles what the format gets.
ImageSampleDepth ConversionDepth(const ImageFileInfo& input, const zel::ColorSpace& to, ImageFileFormat output) {
    ImageSampleDepth depth = input.depth;
    if (IsHighDynamicRange(to) && depth == ImageSampleDepth::k8) depth = ImageSampleDepth::k16;
    return DefaultDepthForFormat(output, depth);
}

// Chooses between the two paths and owns what they share: the outputs are cleared on entry, and
// memory failures thrown by either path are caught here.
int ConvertImageFile(const std::shared_ptr<const zel::RecycledMemory>& input, const std::string& inName,
                     const std::string& outName, const ImageReadOptions& read, const ImageConversion& conversion,
                     std::shared_ptr<zel::RecycledMemory>& output, ImageFileInfo& info, std::string& error) {
    output.reset();
    info = ImageFileInfo();
    error.clear();
    // Missing or empty input goes to the decoder just for its error code and message, so
    // converting and decoding report it in the same way. The frame is discarded.
    if (!input || !input->data() || input->size() == 0) {
        Frame none;
        return DecodeImageFile(input, inName, read, none, info, error);
    }
    try {
        const ImageFileFormat outFormat = conversion.write.format != ImageFileFormat::kUnknown
                                              ? conversion.write.format
                                              : ImageFileFormatForPath(outName);
        // The input is recognised by its content, so a PNG under another extension still takes the
        // band path; the output goes by the option or its name.
        if (imagefiles::FormatOfContent(input->data(), input->size()) == ImageFileFormat::kPNG &&
            outFormat == ImageFileFormat::kPNG) {
            const int banded = ConvertInBands(input, inName, outName, read, conversion, output, info, error);
            // The value 1 is a signal between these functions and stops here; any other result,
            // success included, is final.
            if (banded != 1) return banded;
            // The band path has already described the file in info; the whole-frame decode begins
            // from a blank one.
            info = ImageFileInfo();
        }
        return ConvertWhole(input, inName, outName, read, conversion, output, info, error);
    } catch (const std::bad_alloc&) {
        // Drops whatever a path had stored, so that a caller never finds bytes beside an error
        // code.
        output.reset();
        error = "no memory to convert " + inName;
        return kImageFileOutOfMemory;
    }
}

int ConvertImageFile(const std::string& path, const std::string& outName, const ImageReadOptions& read,
                     const ImageConversion& conversion, std::shared_ptr<zel::RecycledMemory>& output,
                     ImageFileInfo& info, std::string& error) {
    // Cleared here as well, because a failed read returns without reaching the other overload. On
    // success, path also serves as the input's name in messages.
    info = ImageFileInfo();
    std::shared_ptr<const zel::RecycledMemory> bytes;
    const int result = imagefiles::ReadFileBytes(path, bytes, error);
    return result != 0 ? result : ConvertImageFile(bytes, path, outName, read, conversion, output, info, error);
}

}  // namespace CSC

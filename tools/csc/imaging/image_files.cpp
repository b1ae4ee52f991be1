// SPDX-License-Identifier: BSD-3-Clause
#include "imaging/image_files.h"

#include "arguments/arguments.h"
#include "arguments/common_options.h"
#include "files/output_file.h"
#include "files/standard_streams.h"
#include "imaging/memory.h"

namespace {

// --max-pixels may raise the budget up to the decoder's own bound and beyond (it still holds).
constexpr unsigned long kLargestMaxPixels = 1ul << 40;

// Why an image was not decoded, for the sizes the library reports.
std::string Refused(const std::string& name, const CSC::ImageFileInfo& info, std::uint64_t maxPixels,
                    const std::string& error) {
    // Widened before multiplying: 65536 x 65536 is 2^32, which a 32-bit int cannot hold.
    const std::uint64_t pixels = std::uint64_t(info.width) * std::uint64_t(info.height);
    const std::string size = std::to_string(info.width) + " x " + std::to_string(info.height) + " pixels";
    // tooLarge stands for two limits, told apart by the count: with the default of 67108864, an
    // image of 10000 x 10000 (100000000 pixels) is over the user's limit. A count within maxPixels
    // must have met the decoder's own bound, reported next.
    if (info.tooLarge && pixels > maxPixels)
        return name + " is " + size + " (" + std::to_string(pixels) + "), more than --max-pixels " +
               std::to_string(maxPixels) + " allows; it was not decoded";
    if (info.tooLarge)
        return name + " is " + size + " (" + std::to_string(pixels) + "), more than the decoder takes (" +
               std::to_string(VF::GetMaxDecodedPNGPixels()) + ")";
    // A frame the library could not have: memory, when the frame the header asks for does not fit.
    const zel::PixelFormat format =
        info.depth == CSC::ImageSampleDepth::k8 ? zel::kPixelFormat_BGRA_4444_8u : zel::kPixelFormat_BGRA_4444_32f;
    // The probe makes sense only for a size that was read and data that was complete; otherwise
    // the library's own message is kept.
    if (!info.dataTooShort && info.width > 0 && !FrameFits(format, info.width, info.height))
        return OutOfMemory(name, format, info.width, info.height);
    return error;
}

}  // namespace

std::uint64_t MaxPixelsOf(const Arguments& arguments) {
    const std::string* text = arguments.Value(kMaxPixelsOption.name);
    if (!text) return kDefaultMaxPixels;
    unsigned long pixels = 0;
    // Zero is refused separately, because the only bound handed to ParseWholeNumber is the upper
    // one, 2^40 = 1099511627776.
    if (!ParseWholeNumber(*text, kLargestMaxPixels, pixels) || pixels == 0)
        throw UsageError(std::string(kMaxPixelsOption.name) + " needs a whole number from 1 to " +
                         std::to_string(kLargestMaxPixels) + ", not '" + *text + "'");
    return pixels;
}

bool ReadImageBytes(const std::string& path, std::shared_ptr<const zel::RecycledMemory>& bytes, std::string& error) {
    if (path == kStandardStreamPath) return ReadStandardInput(bytes, error);
    return CSC::ReadImageFileBytes(path, bytes, error) == 0;
}

CSC::ImageReadOptions ImageReadOptionsFor(const zel::ColorSpace& colorSpace, std::uint64_t maxPixels) {
    CSC::ImageReadOptions options;
    options.colorSpace = colorSpace;
    options.maxPixels = maxPixels;
    return options;
}

// Works in order: the message is reworded for the results that need it, then any nonzero result
// fails, and only a successful read gets the profile check. Results not named here keep the text
// the library put in error.
bool ImageReadSucceeded(const std::string& path, int result, const zel::ColorSpace& colorSpace,
                        const CSC::ImageFileInfo& info, std::uint64_t maxPixels, std::string& error) {
    const std::string name = InputName(path);
    const bool standardInput = path == kStandardStreamPath;
    // The tool read PNG alone at first; what a file is not is said in those words first.
    if (result == CSC::kImageFileUnknownFormat)
        error = name +
                (standardInput ? " is not a PNG file" : " is not a PNG file, nor an OpenEXR, TIFF, DPX or JPEG file");
    if (result == CSC::kImageFileTooLarge || result == CSC::kImageFileDamaged || result == CSC::kImageFileOutOfMemory)
        error = Refused(name, info, maxPixels, error);
    if (result != 0) return false;
    // The read itself succeeded here, so the caller's frame is already filled although the answer
    // is false. A colour space named by the caller overrides the profile, which then does not
    // matter.
    if (info.unusableProfile && colorSpace.empty()) {
        error = name + " embeds an ICC profile that cannot be used (" +
                (info.warnings.empty() ? std::string("the colour engine refuses it") : info.warnings.front()) +
                "); --from SPACE says what colour space to read it in";
        return false;
    }
    return true;
}

bool ReadImage(const std::string& path, const zel::ColorSpace& colorSpace, Frame& frame, CSC::ImageFileInfo& info,
               std::string& error, std::uint64_t maxPixels) {
    // Cleared first, so that a failure to read the bytes does not leave an earlier image's details
    // behind.
    info = CSC::ImageFileInfo();
    std::shared_ptr<const zel::RecycledMemory> bytes;
    if (!ReadImageBytes(path, bytes, error)) return false;
    // The result is not tested here, since ImageReadSucceeded may refuse even a 0, for an unusable
    // profile.
    const int result =
        CSC::DecodeImageFile(bytes, InputName(path), ImageReadOptionsFor(colorSpace, maxPixels), frame, info, error);
    return ImageReadSucceeded(path, result, colorSpace, info, maxPixels, error);
}

bool ReadImage(const std::string& path, const zel::ColorSpace& colorSpace, Frame& frame, std::string& error,
               std::uint64_t maxPixels) {
    CSC::ImageFileInfo info;
    return ReadImage(path, colorSpace, frame, info, error, maxPixels);
}

CSC::ImageFileFormat OutputFormat(const std::string& path) {
    const CSC::ImageFileFormat format = CSC::ImageFileFormatForPath(path);
    // kUnknown never leaves this function, so callers can pass the format straight to the encoder.
    return format == CSC::ImageFileFormat::kUnknown ? CSC::ImageFileFormat::kPNG : format;
}

bool WriteImage(const std::string& path, const Frame& frame, const CSC::ImageWriteOptions& options,
                std::string& error) {
    // The options are const, so a copy takes the format. The path decides only when the caller
    // left it unknown; an explicit format wins over the extension.
    CSC::ImageWriteOptions chosen = options;
    if (chosen.format == CSC::ImageFileFormat::kUnknown) chosen.format = OutputFormat(path);
    std::shared_ptr<zel::RecycledMemory> bytes;
    // The whole file is encoded in memory before WriteOutputFile is called, so a frame that cannot
    // be encoded leaves whatever is at path untouched.
    if (CSC::EncodeImageFile(path, frame, chosen, bytes, error) != 0) return false;
    return WriteOutputFile(path, bytes->data(), bytes->size(), error);
}

VF::PNGEncodeOptions ToolEncodeOptions(VF::PNGCompression compression) {
    VF::PNGEncodeOptions options;
    options.compression = compression;
    options.parallelDeflate = true;
    return options;
}

bool WriteImage(const std::string& path, const Frame& frame, std::string& error) {
    CSC::ImageWriteOptions options;
    options.format = OutputFormat(path);
    // Only float B G R A asks for half floats; a frame of any other pixel type asks for 8 bits.
    // DefaultDepthForFormat then settles the depth for the chosen format.
    const bool floats = frame->GetPixelType() == zel::kPixelFormat_BGRA_4444_32f;
    options.depth = CSC::DefaultDepthForFormat(options.format,
                                               floats ? CSC::ImageSampleDepth::k16Float : CSC::ImageSampleDepth::k8);
    // Filled in whatever the format is, so PNG output gets the tool's parallel deflate without a
    // separate case.
    options.png = ToolEncodeOptions();
    return WriteImage(path, frame, options, error);
}

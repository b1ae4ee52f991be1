// SPDX-License-Identifier: BSD-3-Clause
// Image files with their colour spaces: PNG through the library's own codec (VF/PNG.h), OpenEXR,
// TIFF, DPX and JPEG through OpenImageIO, each file's colour tags read into the frame's colour
// space and the frame's colour space written into the file's tags. OpenImageIO is reached through
// a module in the library's private folder, loaded the first time a file of those formats is read
// or written; without it they give kImageFileFormatModuleMissing, and PNG files work as ever.
//
// Reading: the format follows the file's content (its signature), never its name. Files of 8 bits
// a sample or fewer (PNG) become 8-bit B G R A or B G R X frames as DecompressPNG gives them;
// everything else becomes a kPixelFormat_BGRA_4444_32f frame holding the file's values: integer
// codes as code / (2^bits - 1), which is exact, float and half samples unchanged (no clamp), grey
// repeated into B, G and R, alpha 1 where the file has none.
//
// Writing: the format follows the file name's extension (.png, .exr, .tif or .tiff, .dpx, .jpg or
// .jpeg, any case) unless the options name one. Samples are rounded to the nearest code of the
// depth once, as they are written (clamped to [0, 1] for integer depths; float depths keep every
// value).
//
// Colour tags, both ways:
//   PNG      cICP, iCCP, sRGB, gAMA with cHRM (see VF::PNGDecodeOptions); written: cICP for model
//            colour spaces with H.273 codes, iCCP for ICC ones, and mDCV and cLLI when given.
//   OpenEXR  chromaticities (linear light in those primaries; a file without them is linear
//            BT.709, the OpenEXR default), and the attribute "cscColorSpace" holding the identifier
//            of the model colour space it was written in, which takes precedence on reading.
//   TIFF     the embedded ICC profile (ICC colour spaces, and model ones through their ICC
//            equivalent when they have one).
//   JPEG     as TIFF.
//   DPX      the transfer and colorimetric codes of the header (SMPTE ST 268) where the colour
//            space has them: BT.709, BT.601, BT.2020, linear.
//
// All functions are safe to call from several threads at once.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CSC/ResultCodes.h"
#include "VF/PNG.h"
#include "mediaframework.h"

namespace CSC {

enum class ImageFileFormat : std::uint8_t { kUnknown, kPNG, kOpenEXR, kTIFF, kDPX, kJPEG };

// "PNG", "OpenEXR", "TIFF", "DPX", "JPEG"; "unknown".
const char* ImageFileFormatName(ImageFileFormat format);
// The format an output file name's extension names; kUnknown for any other.
ImageFileFormat ImageFileFormatForPath(const std::string& path);

enum class ImageSampleDepth : std::uint8_t {
    k8,        // 8-bit integer
    k10,       // 10-bit integer (DPX)
    k16,       // 16-bit integer
    k16Float,  // half float (OpenEXR)
    k32Float,  // 32-bit float (OpenEXR, TIFF)
};
// "8", "10", "16", "16f", "32f".
const char* ImageSampleDepthName(ImageSampleDepth depth);
// Whether the format holds samples of the depth: PNG 8 and 16, OpenEXR 16f and 32f, TIFF 8, 16 and
// 32f, DPX 10, JPEG 8.
bool ImageFileFormatHoldsDepth(ImageFileFormat format, ImageSampleDepth depth);
// The depth to write a format in for samples that came at the input depth: that depth where the
// format holds it; else a float depth for float input where the format has one (half first); else
// the shallowest integer depth that keeps every input code (16 bits standing for float input), or
// the deepest the format has.
ImageSampleDepth DefaultDepthForFormat(ImageFileFormat format, ImageSampleDepth input);

// Which of the file's tags gave the frame its colour space.
enum class ImageColorSource : std::uint8_t {
    kDefault,          // no tags: the default of the format (OR709 for PNG, DPX, TIFF and JPEG)
    kGiven,            // the colour space in ImageReadOptions
    kCICP,             // PNG cICP
    kICCP,             // PNG iCCP
    kSRGB,             // PNG sRGB
    kGAMAcHRM,         // PNG gAMA with cHRM
    kEmbeddedProfile,  // the ICC profile of a TIFF or JPEG
    kChromaticities,   // OpenEXR chromaticities, or their absence (linear BT.709)
    kColorSpaceName,   // OpenEXR "cscColorSpace"
    kDPXCodes,         // the DPX header's transfer and colorimetric codes
};
// "cICP chunk", "iCCP chunk", "sRGB chunk", "gAMA and cHRM chunks", "embedded ICC profile", ...;
// "no colour tag" for kDefault and "given" for kGiven.
const char* ImageColorSourceName(ImageColorSource source);

struct ImageReadOptions {
    // Non-empty: the frame's colour space, whatever the file's tags say.
    zel::ColorSpace colorSpace;
    // Above 0: an image of more pixels is refused (kImageFileTooLarge, ImageFileInfo::tooLarge)
    // before its frame is allocated, besides VF::GetMaxDecodedPNGPixels. A program that reads
    // untrusted files sets a budget here.
    std::uint64_t maxPixels = 0;
};

struct ImageFileInfo {
    ImageFileFormat format = ImageFileFormat::kUnknown;
    int width = 0;  // the header's, also when the image is refused
    int height = 0;
    bool tooLarge = false;      // refused: more pixels than the bound
    bool dataTooShort = false;  // refused: a PNG whose image data ends long before its declared size
    ImageSampleDepth depth = ImageSampleDepth::k8;  // of the file's samples (8 for fewer bits)
    bool hasAlpha = false;
    ImageColorSource colorSource = ImageColorSource::kDefault;
    // The file embeds an ICC profile the colour engine cannot use; the frame has the colour space
    // of the next rule (or the given one). Callers that must not convert such a file as something
    // else ask here.
    bool unusableProfile = false;
    std::optional<VF::PNGMasteringDisplay> masteringDisplay;
    std::optional<VF::PNGContentLightLevel> contentLightLevel;
    std::vector<std::string> warnings;  // tags passed over, and why
};

// Results: 0, or one of these with error naming the file and saying why.
constexpr int kImageFileUnreadable = -1;  // cannot be read: missing, not a regular file, empty, too large
constexpr int kImageFileUnknownFormat = -2;
constexpr int kImageFileDamaged = -3;      // the format's reader refused it, or it holds no pixels
constexpr int kImageFileTooLarge = -4;     // more pixels than VF::GetMaxDecodedPNGPixels
constexpr int kImageFileCannotWrite = -5;  // the depth does not fit the format, or the encoder failed
constexpr int kImageFileOutOfMemory = -6;
constexpr int kImageFileUnusableProfile = -7;  // ConvertImageFile: the embedded profile cannot be used
// A format other than PNG, and the module that reads and writes those cannot be loaded (its sentence
// is in CSC/ResultCodes.h).
constexpr int kImageFileFormatModuleMissing = kResultImageFormatModuleMissing;

// Reads the file at path (UTF-8; regular files of at most 4 GiB - 1) into a new frame.
int ReadImageFile(const std::string& path, const ImageReadOptions& options, zel::InterfaceRef<zel::IVideoFrame>& frame,
                  ImageFileInfo& info, std::string& error);

// The bytes of the file at path, read as ReadImageFile reads them (for DecodeImageFile or a
// CSC::ImageBandReader): 0, or kImageFileUnreadable or kImageFileOutOfMemory with error naming it.
int ReadImageFileBytes(const std::string& path, std::shared_ptr<const zel::RecycledMemory>& bytes, std::string& error);

// Decodes an image file held in memory (stdin, a file read by the caller); name is what messages
// call it. Results as ReadImageFile, less kImageFileUnreadable for anything but an empty block.
int DecodeImageFile(const std::shared_ptr<const zel::RecycledMemory>& bytes, const std::string& name,
                    const ImageReadOptions& options, zel::InterfaceRef<zel::IVideoFrame>& frame, ImageFileInfo& info,
                    std::string& error);

struct ImageWriteOptions {
    ImageFileFormat format = ImageFileFormat::kUnknown;  // kUnknown: from the file name
    ImageSampleDepth depth = ImageSampleDepth::k8;
    bool colorTags = true;  // the frame's colour space in the file's tags
    // Whether the file has an alpha channel (where the format has one); empty: the frame's
    // GetHasAlpha. Float frames always have one, so a caller that read an opaque file says so.
    std::optional<bool> alpha;
    // PNG only: written as mDCV and cLLI (see ContentLightLevel and MasteringDisplayFor).
    std::optional<VF::PNGMasteringDisplay> masteringDisplay;
    std::optional<VF::PNGContentLightLevel> contentLightLevel;
    // PNG only: the encoder's other settings (compression, deflate threads). Its depth, colour
    // chunks, HDR metadata and alpha are the fields above, whatever this one holds.
    VF::PNGEncodeOptions png;
};

// The encoded file of the frame, in memory; name is the output file's name (for its extension,
// and for the message). 0, or kImageFileUnknownFormat, kImageFileCannotWrite,
// kImageFileOutOfMemory or kImageFileFormatModuleMissing with error set.
int EncodeImageFile(const std::string& name, const zel::InterfaceRef<zel::IVideoFrame>& frame,
                    const ImageWriteOptions& options, std::shared_ptr<zel::RecycledMemory>& bytes, std::string& error);

// One image file converted into another colour space, from its bytes to the bytes of the output.
struct ImageConversion {
    zel::ColorSpace to;
    zel::ColorManagementSettings settings;
    zel::RenderQuality quality = zel::kRenderQuality_High;  // of the frame copy, where one is made
    std::optional<ImageSampleDepth> depth;                  // empty: ConversionDepth
    // The output's format (kUnknown: from its name), colour tags and PNG encoder settings; its
    // depth, alpha and HDR metadata are decided by the conversion (the input's alpha; mDCV and
    // cLLI for PQ and HLG outputs, MaxCLL and MaxFALL measured on the pixels as written).
    ImageWriteOptions write;
};

// The output depth for an input: the input's as the output format holds it
// (DefaultDepthForFormat), 16 bits instead of 8 for PQ and HLG outputs (8-bit PQ has 149 codes
// below 203 cd/m2).
ImageSampleDepth ConversionDepth(const ImageFileInfo& input, const zel::ColorSpace& to, ImageFileFormat output);

// Decodes the input, converts it and encodes it; info describes the input. Samples are converted in
// float and rounded once, to the output's depth. A PNG input (not interlaced) to a PNG output is
// converted a band of rows at a time, so neither image is ever held decoded whole (the parallel
// deflate of write.png does not apply there); other pairs go through whole frames. Results as
// ReadImageFile and EncodeImageFile, plus kImageFileUnusableProfile when the input embeds a
// profile that cannot be used and read.colorSpace is empty: the conversion does not guess.
int ConvertImageFile(const std::shared_ptr<const zel::RecycledMemory>& input, const std::string& inName,
                     const std::string& outName, const ImageReadOptions& read, const ImageConversion& conversion,
                     std::shared_ptr<zel::RecycledMemory>& output, ImageFileInfo& info, std::string& error);
// The same for the file at path.
int ConvertImageFile(const std::string& path, const std::string& outName, const ImageReadOptions& read,
                     const ImageConversion& conversion, std::shared_ptr<zel::RecycledMemory>& output,
                     ImageFileInfo& info, std::string& error);

// The light levels of CTA-861.3 of a frame in a PQ or HLG model colour space: MaxCLL, the largest
// of any pixel's R, G and B as display light in cd/m2, and MaxFALL, the mean over the frame of
// each pixel's largest. PQ codes through the SMPTE ST 2084 EOTF; HLG through the BT.2100 inverse
// OETF and the OOTF of its 1000 cd/m2 reference display. Empty for other colour spaces.
std::optional<VF::PNGContentLightLevel> ContentLightLevel(const zel::InterfaceRef<zel::IVideoFrame>& frame);

// The mastering display a PQ or HLG file is described with when nothing else is known: the colour
// space's own primaries and white, with the peak of the curve's reference display (10000 cd/m2
// for PQ, SMPTE ST 2084; 1000 cd/m2 for HLG, ITU-R BT.2100) down to 0.0001 cd/m2. Empty for
// other colour spaces.
std::optional<VF::PNGMasteringDisplay> MasteringDisplayFor(const zel::ColorSpace& colorSpace);

// True for model colour spaces with the PQ or HLG transfer.
bool IsHighDynamicRange(const zel::ColorSpace& colorSpace);

}  // namespace CSC

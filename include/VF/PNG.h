// SPDX-License-Identifier: BSD-3-Clause
// PNG codec for frames: a frame to a PNG file in memory or on disk, and PNG data to a frame.
//
// Encoded files are 8-bit RGB (colour type 2) or RGBA (colour type 6, for frames with alpha),
// not interlaced, with a pHYs chunk holding the frame's pixel aspect ratio as ISO/IEC 15948 reads
// it (a pixel's width over its height is y over x pixels per unit: numerator:denominator is
// written x = denominator, y = numerator, no unit; a ratio with a term that is not positive writes
// no pHYs) and a compressed text chunk "Creator" holding the client name
// (zel::config::GetClientName).
//
// Decoding accepts every PNG colour type, bit depth and interlace method and gives a new 8-bit
// frame: kPixelFormat_BGRA_4444_8u when the file holds transparency (an alpha channel or a tRNS
// chunk), otherwise kPixelFormat_BGRX_4444_8u with the fourth byte 255. Grey is copied into B, G
// and R; 16-bit samples keep their high byte. The frame's colour space is the file's embedded ICC
// profile (iCCP), named by the chunk, or the OR709 working space; its pixel aspect ratio comes
// from pHYs (see DecompressPNG). Like every frame of the frame library it is stored bottom-up.
//
// All functions are safe to call from several threads at once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mediaframework.h"

namespace VF {

constexpr std::uint32_t kPNGExceptionCode = 0xF865001E;

// libpng reported an error, or the data ended before libpng had read what it needed. Message
// "libpng had an error.", code kPNGExceptionCode.
class PNGException : public zel::zel_exception {
public:
    PNGException();
};

// The complete PNG file of the frame, or an empty pointer when the frame cannot be copied into an
// 8-bit frame or libpng fails. Throws zel::NullPtrException for an empty frame.
std::shared_ptr<zel::RecycledMemory> CompressPNG(const zel::InterfaceRef<zel::IVideoFrame>& frame);

// Encodes the frame and writes the file at path (created, or truncated when it exists). Reports
// nothing: an encoding that fails, or a file that cannot be written, leaves no trace.
void CompressPNG(const zel::UTF16String& path, const zel::InterfaceRef<zel::IVideoFrame>& frame);

// The frame of the PNG data, or an empty reference when the data is not a PNG (missing, at most
// 8 bytes, wrong signature), when the image data is damaged or ends early, or when the frame is
// larger than GetMaxDecodedPNGPixels or cannot be created. Data that ends so early that it cannot
// hold the image (deflate unpacks at most 1032 times its bytes) is found before the frame is
// allocated, so a truncated file of a large header costs nothing near its declared size.
//
// Throws PNGException when the chunks before the image data are damaged or end early: the header
// itself cannot be trusted then.
//
// Pixel aspect ratio: 1:1 without a pHYs chunk (or with a zero or out-of-range value in it); y / x
// exactly 2.0007057 as a float (5670 over 2834 pixels per metre, 144 over 72 dpi) gives 2:1;
// otherwise y : x, the reading of CompressPNG's chunk (a 10:11 frame is written x = 11, y = 10).
zel::InterfaceRef<zel::IVideoFrame> DecompressPNG(const std::shared_ptr<const zel::RecycledMemory>& png);

// Reads the file at path and decodes it as above. Only a regular file is read: a missing file, a
// directory, a FIFO or a device gives an empty reference at once, as does an empty file or one of
// 4 GiB or more.
zel::InterfaceRef<zel::IVideoFrame> DecompressPNG(const zel::UTF16String& path);

// ---------------------------------------------------------------------------------------------
// Options of the codec. A default-constructed options value does exactly what the calls without
// options do, so each field is a choice a caller makes; fields are added with defaults that keep
// that true.

// Samples of an encoded file.
enum class PNGBitDepth : std::uint8_t { k8 = 8, k16 = 16 };

// HDR metadata (PNG third edition, W3C 2025): mDCV, the colour volume of the mastering display
// (SMPTE ST 2086), and cLLI, the content light levels (CTA-861.3). Chromaticities are CIE 1931
// x, y; luminances cd/m2. The chunks store chromaticities in units of 0.00002 and luminances in
// units of 0.0001 cd/m2, so values are rounded to those.
struct PNGMasteringDisplay {
    std::array<std::array<double, 2>, 3> primaries{};  // x, y of red, green and blue
    std::array<double, 2> white{};
    double maxLuminance = 0;
    double minLuminance = 0;
};
struct PNGContentLightLevel {
    double maxCLL = 0;   // the brightest sample of any pixel
    double maxFALL = 0;  // the mean over the picture of each pixel's brightest sample
};

// cICP: the ITU-T H.273 codes of the samples. PNG holds R G B, so the matrix is 0.
struct PNGCodePoints {
    std::uint8_t colourPrimaries = 0;
    std::uint8_t transferCharacteristics = 0;
    std::uint8_t matrixCoefficients = 0;
    std::uint8_t videoFullRange = 1;
};

// zlib's effort on the image data: its levels 1, 6 (zlib's and libpng's default) and 9. Fast
// files of photographs are about a sixth larger and take a seventh of the time; best ones a few
// per cent smaller for several times the time.
enum class PNGCompression : std::uint8_t { kFast = 1, kDefault = 6, kBest = 9 };

struct PNGEncodeOptions {
    // 16 bits a sample takes the frame's samples as floats (an integer frame is copied into a
    // float one first) and rounds each to the nearest of the 65536 codes, after clamping to
    // [0, 1]: a float frame holding code / 65535 is written back exactly. 8 bits: as CompressPNG.
    PNGBitDepth bitDepth = PNGBitDepth::k8;
    // Colour-space chunks from the frame's colour space: cICP for a model colour space that has
    // ITU-T H.273 codes (primaries and transfer below 256, linear variants with transfer 8), iCCP
    // holding the profile bytes of an ICC colour space as they are. Other colour spaces get none.
    bool colorSpaceChunks = false;
    std::optional<PNGMasteringDisplay> masteringDisplay;    // written as mDCV
    std::optional<PNGContentLightLevel> contentLightLevel;  // written as cLLI
    // Whether the file has an alpha channel; empty: the frame's GetHasAlpha.
    std::optional<bool> alpha;
    PNGCompression compression = PNGCompression::kDefault;
    // The image data deflated on several threads: the rows are filtered as libpng filters them
    // (its adaptive choice of filter, row by row), and horizontal bands of them are deflated at
    // once and joined into one zlib stream (each band ends on a full flush and starts with the
    // 32 KiB before it as its window; one Adler-32 over the whole), which every PNG reader
    // inflates. The file is within a fraction of a per cent of libpng's. false: libpng's own single
    // stream, as CompressPNG.
    bool parallelDeflate = false;
    int deflateThreads = 0;   // at most this many threads; 0: one a processor (up to 16)
    int deflateBandRows = 0;  // rows of a band; 0: about 256 KiB of image data a band
};

// The complete PNG file of the frame as the options say, or an empty pointer as CompressPNG.
// The colour chunks come before the image data, cICP and iCCP before any palette.
std::shared_ptr<zel::RecycledMemory> CompressPNG(const zel::InterfaceRef<zel::IVideoFrame>& frame,
                                                 const PNGEncodeOptions& options);

// What a decoded frame holds.
enum class PNGDecodedSamples : std::uint8_t {
    k8Bit,       // 8-bit B G R A or B G R X, as DecompressPNG (16-bit samples keep their high byte)
    kFileDepth,  // files of 8 bits or fewer as k8Bit, 16-bit files as kFloat
    kFloat,      // kPixelFormat_BGRA_4444_32f, each sample code / (2^depth - 1), which is exact for
                 // every depth: 16-bit codes survive a decode and a 16-bit encode unchanged. Alpha
                 // is 1 where the file has none (see PNGDecodeReport::hasAlpha).
};

// The chunk that gave a decoded frame its colour space.
enum class PNGColorSource : std::uint8_t {
    kDefault,   // none: the OR709 working space
    kCICP,      // the model colour space of the cICP codes
    kICCP,      // an ICC colour space holding the embedded profile, named by the chunk
    kSRGB,      // the predefined "sRGB"
    kGAMAcHRM,  // an ICC colour space the colour engine builds from gAMA and cHRM
};

struct PNGDecodeOptions {
    PNGDecodedSamples samples = PNGDecodedSamples::k8Bit;
    // The colour space from the first of cICP, iCCP, sRGB, and gAMA with cHRM that the file holds
    // and that can be used (the order of precedence of the PNG third edition), else the OR709
    // working space. A chunk that is short, too long, fails its CRC, holds codes without a colour
    // space or a profile the colour engine cannot open is passed over with a warning. False: the
    // embedded profile alone, as DecompressPNG.
    bool colorSpaceChunks = false;
    // Non-empty: the frame's colour space, whatever the chunks say (the report still tells what
    // they hold).
    zel::ColorSpace colorSpace;
    // Above 0: frames of more pixels give an empty reference before anything is allocated
    // (PNGDecodeReport::tooLarge), besides GetMaxDecodedPNGPixels. A program that reads untrusted
    // files sets a budget here for each call.
    std::uint64_t maxPixels = 0;
};

struct PNGDecodeReport {
    std::uint32_t width = 0;  // the header's (IHDR), also when the frame is refused
    std::uint32_t height = 0;
    // No frame: more pixels than the bound (PNGDecodeOptions::maxPixels or GetMaxDecodedPNGPixels).
    bool tooLarge = false;
    // No frame: the bytes after the header cannot unpack to the image it declares (a truncated
    // file), found before the frame is allocated.
    bool dataTooShort = false;
    int bitDepth = 0;       // of the file's samples (IHDR)
    int colorType = 0;      // PNG colour type (IHDR)
    bool hasAlpha = false;  // an alpha channel or a tRNS chunk
    PNGColorSource colorSource = PNGColorSource::kDefault;
    std::optional<PNGCodePoints> codePoints;  // the cICP chunk, when it could be read
    // An iCCP chunk was present and its profile could not be used (the chunk is damaged, does not
    // unpack, or the colour engine cannot open the profile). The frame then has the colour space
    // of the next rule; a caller who must not convert such a file as something else asks here.
    bool unusableProfile = false;
    std::optional<PNGMasteringDisplay> masteringDisplay;
    std::optional<PNGContentLightLevel> contentLightLevel;
    std::vector<std::string> warnings;  // each chunk passed over, and why, in English
};

// The frame of the PNG data as the options say; empty, or PNGException thrown, as DecompressPNG.
// The report (when given) is filled as far as the file was read.
zel::InterfaceRef<zel::IVideoFrame> DecompressPNG(const std::shared_ptr<const zel::RecycledMemory>& png,
                                                  const PNGDecodeOptions& options, PNGDecodeReport* report = nullptr);
zel::InterfaceRef<zel::IVideoFrame> DecompressPNG(const zel::UTF16String& path, const PNGDecodeOptions& options,
                                                  PNGDecodeReport* report = nullptr);

// Decoding bound. A PNG header of a few hundred bytes can claim 60000 x 60000 pixels; the frame
// for it would be allocated before a single row is read. Frames of more pixels than the bound
// give an empty reference instead. Process-wide; the default, 2^28 pixels, is 1 GiB of 8-bit
// BGRA (16384 x 16384, or eight 8K UHD pictures of 7680 x 4320).
constexpr std::uint64_t kDefaultMaxDecodedPNGPixels = std::uint64_t(1) << 28;
std::uint64_t GetMaxDecodedPNGPixels();
// Sets the bound (0 refuses every frame) and returns the previous one.
std::uint64_t SetMaxDecodedPNGPixels(std::uint64_t pixels);

// DecompressPNG passes over chunks other than image data that are longer than this, and drops an
// embedded ICC profile larger than this: 32 MiB, several times the largest ICC profile in use.
// The chunks it never reads (text, metadata, unknown chunks) are passed over unpacked.
constexpr std::size_t kMaxPNGChunkBytes = std::size_t(32) << 20;

// The text of the first text chunk (tEXt, zTXt or iTXt) with this keyword before the image data,
// such as the "Creator" text CompressPNG writes, as UTF-8: iTXt text as it is, tEXt and zTXt text
// as it is when it is valid UTF-8 (as CompressPNG writes it) and read as Latin-1 otherwise, as the
// PNG standard has it. Compressed text is unpacked up to kMaxPNGTextBytes, and text beyond that
// is cut. Only the chunk found is unpacked; chunks longer than kMaxPNGChunkBytes are passed over.
// False when no such chunk can be read, when the data is not a PNG, and when its chunks are damaged
// before one is found. Never throws.
constexpr std::size_t kMaxPNGTextBytes = std::size_t(64) << 10;
bool GetPNGText(const std::shared_ptr<const zel::RecycledMemory>& png, const std::string& keyword, std::string& text);
// Reads the file at path as DecompressPNG does, and looks for the text as above.
bool GetPNGText(const zel::UTF16String& path, const std::string& keyword, std::string& text);

}  // namespace VF

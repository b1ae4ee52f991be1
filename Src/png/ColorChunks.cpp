// SPDX-License-Identifier: BSD-3-Clause
#include "png/ColorChunks.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <limits>
#include <sstream>

#include "curves/ColorTagTables.h"
#include "curves/TransferCurveTables.h"
#include "krow.h"
#include "png/Chunks.h"

namespace VF::png {

namespace {

// Turns the colour chunks of a PNG file in memory into a colour space, and a colour space with its
// light metadata back into chunks for libpng. Reading bypasses libpng: one walk over the file's
// bytes collects the chunks that pass their CRC, then the sources are tried from cICP down to gAMA
// with cHRM until one yields a colour space, with OR709 as the fallback. Chunks that are passed
// over leave a warning in the caller's report. Writing chooses cICP where code points exist, else
// iCCP, and hands cICP, mDCV and cLLI to libpng as unknown chunks.
constexpr std::size_t kSignatureBytes = 8;
constexpr std::size_t kChunkFrameBytes = 12;  // length, type and CRC around the data
constexpr std::uint32_t kLargestPNGInteger = 0x7FFFFFFF;

// PNG third edition: mDCV chromaticities in units of 0.00002, luminances of both chunks in units
// of 0.0001 cd/m2.
constexpr double kChromaticityUnits = 50000;
constexpr double kLuminanceUnits = 10000;
// mDCV is eight 2-byte chromaticities and two 4-byte luminances, 16 + 8 = 24 bytes.
constexpr std::uint32_t kCodePointsBytes = 4, kMasteringDisplayBytes = 24,
                        kContentLightLevelBytes = kContentLightLevelChunkBytes;
// ISO/IEC 15948 11.3.3.5 (sRGB), 11.3.3.2 (gAMA, in units of 1/100000), 11.3.3.1 (cHRM).
constexpr std::uint32_t kSRGBBytes = 1, kGammaBytes = 4, kChromaticitiesBytes = 32;
constexpr int kLastRenderingIntent = 3;
constexpr double kGammaUnits = 100000;
// iCCP: a profile name of 1 to 79 bytes, its NUL, the compression method.
constexpr std::size_t kLongestProfileName = 79;
constexpr png_byte kCompressionMethodDeflate = 0;
constexpr const char* kUnnamedProfile = "PNG ICC profile";

// Each byte is widened to 32 unsigned bits before its shift, as a byte of 0x80 or more shifted by
// 24 would not fit an int. Bytes 00 00 B1 8F give 45455.
std::uint32_t BigEndian32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
std::uint16_t BigEndian16(const std::uint8_t* p) { return std::uint16_t(p[0] << 8 | p[1]); }

void PutBigEndian32(std::uint32_t v, std::uint8_t* p) {
    p[0] = std::uint8_t(v >> 24);
    p[1] = std::uint8_t(v >> 16);
    p[2] = std::uint8_t(v >> 8);
    p[3] = std::uint8_t(v);
}
void PutBigEndian16(std::uint16_t v, std::uint8_t* p) {
    p[0] = std::uint8_t(v >> 8);
    p[1] = std::uint8_t(v);
}

// Points into the caller's file bytes and owns nothing, so it must not outlive that buffer.
// present tells a chunk of length 0 from one that was not found.
struct RawChunk {
    const std::uint8_t* data = nullptr;
    std::uint32_t length = 0;
    bool present = false;
};

struct ColorChunkSet {
    RawChunk cICP, iCCP, sRGB, gAMA, cHRM, mDCV, cLLI;
};

// Pairs a chunk type with the member of ColorChunkSet that receives it, so the walk can store a
// match without a branch for each type.
struct ChunkSlot {
    const char* type;
    RawChunk ColorChunkSet::*slot;
};

// A chunk type missing from this table is stepped over by FindColorChunks; a new colour chunk
// needs an entry here and a member in ColorChunkSet.
constexpr ChunkSlot kColorChunkSlots[] = {
    {"cICP", &ColorChunkSet::cICP}, {"iCCP", &ColorChunkSet::iCCP}, {"sRGB", &ColorChunkSet::sRGB},
    {"gAMA", &ColorChunkSet::gAMA}, {"cHRM", &ColorChunkSet::cHRM}, {"mDCV", &ColorChunkSet::mDCV},
    {"cLLI", &ColorChunkSet::cLLI},
};

std::string Bytes(std::uint32_t length) { return std::to_string(length) + (length == 1 ? " byte" : " bytes"); }

// The first whole chunk of each colour type before the image data. A damaged chunk list ends the
// walk where it is damaged: libpng reports that while decoding.
ColorChunkSet FindColorChunks(const std::uint8_t* png, std::size_t size, std::vector<std::string>& warnings) {
    ColorChunkSet set;
    std::size_t at = kSignatureBytes;
    // The subtraction is unsigned, so size >= at has to be tested first: a buffer shorter than the
    // signature would otherwise wrap to a huge remainder.
    while (size >= at && size - at >= kChunkFrameBytes) {
        const std::uint32_t length = BigEndian32(png + at);
        // The loop condition guarantees 12 bytes here, so the right side cannot wrap. With 20
        // bytes left, a length up to 8 passes; 9 would put the CRC beyond the buffer and ends the
        // walk.
        if (length > kLargestPNGInteger || length > size - at - kChunkFrameBytes) break;
        const char* type = reinterpret_cast<const char*>(png + at + 4);
        if (std::memcmp(type, "IDAT", 4) == 0) break;
        for (const ChunkSlot& candidate : kColorChunkSlots) {
            if (std::memcmp(type, candidate.type, 4) != 0) continue;
            const std::uint8_t* data = png + at + 8;
            // A PNG CRC covers the type and the data but not the length, hence the two chained
            // calls.
            const uLong crc = crc32(crc32(0L, reinterpret_cast<const Bytef*>(type), 4), data, uInt(length));
            RawChunk& slot = set.*candidate.slot;
            // A chunk with a bad CRC does not fill its slot, so a later intact one of the same
            // type is still taken and not reported as a second.
            if (crc != BigEndian32(data + length)) {
                warnings.push_back(std::string(candidate.type) + " chunk fails its CRC: passed over");
            } else if (slot.present) {
                warnings.push_back("a second " + std::string(candidate.type) + " chunk: passed over");
            } else {
                slot = {data, length, true};
            }
        }
        // Moves on for listed and unlisted types alike. An IHDR at 8 with 13 bytes of data puts
        // the next chunk at 8 + 12 + 13 = 33.
        at += kChunkFrameBytes + length;
    }
    return set;
}

// Codes this library has primaries and a transfer curve for.
bool KnownCodes(std::int32_t primaries, std::int32_t transfer) {
    // Both lookups have to succeed. Reading and writing share this test, so CodePointsOf does not
    // produce a pair of codes that FromCodePoints would turn down here.
    zel::TaggedColorSpace tags;
    tags.primaries = primaries;
    tags.transfer = transfer;
    return CSC::GetPrimaries(tags) != nullptr && !CSC::DisplayEncodingCurve(transfer).empty();
}

bool FromCodePoints(const RawChunk& chunk, int bitDepth, PNGDecodeReport& report, zel::ColorSpace& colorSpace) {
    if (!chunk.present) return false;
    if (chunk.length != kCodePointsBytes) {
        report.warnings.push_back("cICP chunk of " + Bytes(chunk.length) + ", not 4: passed over");
        return false;
    }
    const PNGCodePoints codes{chunk.data[0], chunk.data[1], chunk.data[2], chunk.data[3]};
    // Stored before the checks below, so the report shows the file's codes even when they are
    // passed over and the colour space comes from another chunk.
    report.codePoints = codes;
    const std::string text = "cICP chunk " + std::to_string(codes.colourPrimaries) + "/" +
                             std::to_string(codes.transferCharacteristics) + "/" +
                             std::to_string(codes.matrixCoefficients) + "/" + std::to_string(codes.videoFullRange);
    if (codes.matrixCoefficients != zel::Matrix::kRGB || codes.videoFullRange > 1) {
        report.warnings.push_back(text + " is not one of R G B samples (matrix 0, range flag 0 or 1): passed over");
        return false;
    }
    if (!KnownCodes(codes.colourPrimaries, codes.transferCharacteristics)) {
        report.warnings.push_back(text + " has primaries or a transfer without a colour space here: passed over");
        return false;
    }
    zel::SEIColorCodesRec record;
    record.colorPrimaries = codes.colourPrimaries;
    record.transferCharacteristics = codes.transferCharacteristics;
    record.matrixCoefficients = codes.matrixCoefficients;
    record.bitDepth = std::uint32_t(bitDepth);
    record.fullRange = codes.videoFullRange;
    colorSpace = zel::ZELColorSpaceFromSEIColorCodes(record, false);
    return !colorSpace.empty();
}

// Each failure sets unusableProfile as well as a warning. The last check fails after colorSpace
// has been assigned, so a caller must not use it on false; ReadColorChunks overwrites it from a
// later source or the default.
bool FromProfile(const RawChunk& chunk, PNGDecodeReport& report, zel::ColorSpace& colorSpace) {
    if (!chunk.present) return false;
    const auto unusable = [&report](const std::string& why) {
        report.unusableProfile = true;
        report.warnings.push_back("iCCP chunk " + why + ": passed over");
        return false;
    };
    // The search covers at most 80 bytes, the longest name and its NUL, and stays inside a shorter
    // chunk. A NUL at the very start is accepted: the name is then empty and replaced below.
    const std::size_t nameBytes = std::min<std::size_t>(chunk.length, kLongestProfileName + 1);
    const void* nul = std::memchr(chunk.data, 0, nameBytes);
    if (!nul) return unusable("without a profile name of 1 to 79 bytes");
    const auto nameLength = std::size_t(static_cast<const std::uint8_t*>(nul) - chunk.data);
    const std::size_t methodAt = nameLength + 1;
    // The length test comes first because the chunk may end at the NUL. For a 4-byte name the NUL
    // is at 4, the method at 5 and the zlib stream begins at 6.
    if (methodAt >= chunk.length || chunk.data[methodAt] != kCompressionMethodDeflate)
        return unusable("without compression method 0");
    std::string profile;
    const std::size_t packedAt = methodAt + 1;
    // A stream cut off at the limit is refused like a damaged one, since part of a profile is of
    // no use. The limit also bounds the memory a small chunk can unpack into.
    if (Inflate(chunk.data + packedAt, chunk.length - packedAt, kMaxPNGChunkBytes, profile) != Inflated::kComplete)
        return unusable("whose profile does not unpack within " + std::to_string(kMaxPNGChunkBytes >> 20) + " MiB");
    const std::string name(reinterpret_cast<const char*>(chunk.data), nameLength);
    colorSpace =
        zel::ColorSpace::ICC(profile.data(), profile.size(), name.empty() ? kUnnamedProfile : Latin1ToUTF8(name));
    if (!colorSpace.iccProfile) throw std::bad_alloc();
    if (!KROW::GetKROProfileFromColorSpace(colorSpace)) return unusable("whose profile the colour engine cannot open");
    return true;
}

bool FromSRGB(const RawChunk& chunk, PNGDecodeReport& report, zel::ColorSpace& colorSpace) {
    if (!chunk.present) return false;
    // The length is tested before data[0] is read, so an empty chunk is not read past its data.
    // Intents 0 to 3 are accepted and all give the same colour space.
    if (chunk.length != kSRGBBytes || chunk.data[0] > kLastRenderingIntent) {
        report.warnings.push_back("sRGB chunk of " + Bytes(chunk.length) +
                                  " or an unknown rendering intent: passed over");
        return false;
    }
    colorSpace = zel::ZELColorSpaceFromSDKPredefinedColorSpace("sRGB");
    return !colorSpace.empty();
}

bool FromGammaAndChromaticities(const RawChunk& gamma, const RawChunk& chromaticities, PNGDecodeReport& report,
                                zel::ColorSpace& colorSpace) {
    if (!gamma.present && !chromaticities.present) return false;
    if (!gamma.present || !chromaticities.present) {
        report.warnings.push_back(std::string(gamma.present ? "gAMA without cHRM" : "cHRM without gAMA") +
                                  ": passed over, the two describe a colour space together");
        return false;
    }
    if (gamma.length != kGammaBytes || chromaticities.length != kChromaticitiesBytes) {
        report.warnings.push_back("gAMA or cHRM chunk of the wrong length: passed over");
        return false;
    }
    // A stored 45455 means an encoding power of 0.45455 and a decoding power of 100000 / 45455,
    // about 2.2. A stored 0 is passed on as 0 instead of being divided by.
    const std::uint32_t fileGamma = BigEndian32(gamma.data);
    double xy[8];
    for (int i = 0; i < 8; ++i) xy[i] = BigEndian32(chromaticities.data + 4 * i) / kGammaUnits;
    // gAMA is the power that encoded the samples; light is the sample to its inverse.
    const double decoding = fileGamma == 0 ? 0.0 : kGammaUnits / fileGamma;
    std::ostringstream description;
    description << "PNG gAMA " << std::fixed << std::setprecision(5) << fileGamma / kGammaUnits << " and cHRM";
    // A null profile, or one that cannot be made into a colour space, ends in the same warning,
    // and colorSpace is left as it was.
    const KROW::ProfileHandle profile = KROW::CreateKROMatrixShaperProfile(description.str(), xy, decoding);
    const std::shared_ptr<zel::ColorSpace> built = profile ? KROW::KROProfileToColorSpace(profile) : nullptr;
    if (!built) {
        report.warnings.push_back("gAMA and cHRM chunks that describe no colour space: passed over");
        return false;
    }
    colorSpace = *built;
    return true;
}

void ReadMasteringDisplay(const RawChunk& chunk, PNGDecodeReport& report) {
    if (!chunk.present) return;
    if (chunk.length != kMasteringDisplayBytes) {
        report.warnings.push_back("mDCV chunk of " + Bytes(chunk.length) + ", not 24: passed over");
        return;
    }
    // Filled in locally and copied to the report after the checks, so a rejected chunk leaves
    // masteringDisplay untouched. The primaries take bytes 0 to 11, white 12 to 15, the maximum
    // luminance 16 to 19 and the minimum 20 to 23. A stored 34000 is 0.68.
    PNGMasteringDisplay display;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            display.primaries[i][j] = BigEndian16(chunk.data + 4 * i + 2 * j) / kChromaticityUnits;
    display.white = {BigEndian16(chunk.data + 12) / kChromaticityUnits,
                     BigEndian16(chunk.data + 14) / kChromaticityUnits};
    display.maxLuminance = BigEndian32(chunk.data + 16) / kLuminanceUnits;
    display.minLuminance = BigEndian32(chunk.data + 20) / kLuminanceUnits;
    // Sixteen bits reach 65535 / 50000 = 1.31, so values above 1 can occur in a file. Equal
    // luminances are refused too, which covers a chunk of zeros.
    bool chromaticitiesFit = true;
    for (const auto& c : display.primaries) chromaticitiesFit = chromaticitiesFit && c[0] <= 1 && c[1] <= 1;
    chromaticitiesFit = chromaticitiesFit && display.white[0] <= 1 && display.white[1] <= 1;
    if (!chromaticitiesFit || !(display.minLuminance < display.maxLuminance)) {
        report.warnings.push_back(
            "mDCV chunk with chromaticities above 1 or a minimum luminance not below its maximum: passed over");
        return;
    }
    report.masteringDisplay = display;
}

void ReadContentLightLevel(const RawChunk& chunk, PNGDecodeReport& report) {
    if (!chunk.present) return;
    if (chunk.length != kContentLightLevelBytes) {
        report.warnings.push_back("cLLI chunk of " + Bytes(chunk.length) + ", not 8: passed over");
        return;
    }
    const PNGContentLightLevel level{BigEndian32(chunk.data) / kLuminanceUnits,
                                     BigEndian32(chunk.data + 4) / kLuminanceUnits};
    // A frame's mean of its pixels' brightest samples cannot exceed the brightest sample.
    if (level.maxFALL > level.maxCLL) {
        report.warnings.push_back("cLLI chunk with MaxFALL above MaxCLL: passed over");
        return;
    }
    report.contentLightLevel = level;
}

// Clamped before the cast so that a large value saturates instead of wrapping: 0.68 gives 34000,
// while 2.0 would be 100000 and gives 65535.
std::uint16_t ChromaticityCode(double v) {
    return std::uint16_t(std::lround(std::clamp(v * kChromaticityUnits, 0.0, double(UINT16_MAX))));
}
// The ceiling is the largest PNG integer, not that of 32 bits, so values stop at about 214748
// cd/m2. 1000 cd/m2 gives 10000000.
std::uint32_t LuminanceCode(double v) {
    return std::uint32_t(std::llround(std::clamp(v * kLuminanceUnits, 0.0, double(kLargestPNGInteger))));
}

// iCCP names are 1 to 79 Latin-1 bytes without control characters (ISO/IEC 15948 11.3.3.3).
std::string ProfileName(const std::string& identifier) {
    std::string name;
    for (const char16_t c : zel::string::UTF8to16(identifier)) {
        // One character outside the range drops the whole name instead of being replaced. The
        // accepted code units equal their Latin-1 bytes, so the cast below loses nothing.
        if (!((c >= 0x20 && c <= 0x7E) || (c >= 0xA1 && c <= 0xFF))) return kUnnamedProfile;
        name.push_back(char(c));
    }
    const std::size_t first = name.find_first_not_of(' ');
    if (first == std::string::npos) return kUnnamedProfile;
    // Leading spaces go before the cut to 79 bytes and trailing ones after it, because the cut
    // itself can leave a space at the end. The name starts with a non-space here, so the erase
    // cannot empty it.
    name = name.substr(first, kLongestProfileName);
    name.erase(name.find_last_not_of(' ') + 1);
    return name;
}

// Borrows data, which has to stay alive until png_set_unknown_chunks has copied it. The zeroed
// struct keeps the NUL after the four letters of the name.
png_unknown_chunk UnknownChunk(const char* type, std::uint8_t* data, std::size_t size) {
    png_unknown_chunk chunk{};
    std::memcpy(chunk.name, type, 4);
    chunk.data = data;
    chunk.size = size;
    chunk.location = PNG_HAVE_IHDR;
    return chunk;
}

}  // namespace

// report.bitDepth must be set before the call, as the cICP colour space is built with it. Sources
// after the one that succeeds are not examined, so a broken iCCP beside a usable cICP leaves
// neither a warning nor unusableProfile.
zel::ColorSpace ReadColorChunks(const std::uint8_t* png, std::size_t size, PNGDecodeReport& report) {
    const ColorChunkSet chunks = FindColorChunks(png, size, report.warnings);
    ReadMasteringDisplay(chunks.mDCV, report);
    ReadContentLightLevel(chunks.cLLI, report);
    zel::ColorSpace colorSpace;
    if (FromCodePoints(chunks.cICP, report.bitDepth, report, colorSpace)) {
        report.colorSource = PNGColorSource::kCICP;
    } else if (FromProfile(chunks.iCCP, report, colorSpace)) {
        report.colorSource = PNGColorSource::kICCP;
    } else if (FromSRGB(chunks.sRGB, report, colorSpace)) {
        report.colorSource = PNGColorSource::kSRGB;
    } else if (FromGammaAndChromaticities(chunks.gAMA, chunks.cHRM, report, colorSpace)) {
        report.colorSource = PNGColorSource::kGAMAcHRM;
    } else {
        report.colorSource = PNGColorSource::kDefault;
        colorSpace = zel::WorkingSpace::OR709();
    }
    return colorSpace;
}

void PutContentLightLevel(const PNGContentLightLevel& level, std::uint8_t* data) {
    PutBigEndian32(LuminanceCode(level.maxCLL), data);
    PutBigEndian32(LuminanceCode(level.maxFALL), data + 4);
}

// codes is written only on success. A linear space keeps its primaries but reports the linear
// transfer, and the matrix is the RGB one whatever the tags say, as FromCodePoints demands.
bool CodePointsOf(const zel::ColorSpace& colorSpace, PNGCodePoints& codes) {
    if (!colorSpace.IsModel()) return false;
    zel::TaggedColorSpace tags = zel::TaggedColorSpaceFromID(colorSpace.identifier);
    if (colorSpace.isLinear) tags.transfer = zel::Transfer::kLinear;
    const auto byte = [](std::int32_t code) { return code >= 0 && code <= UINT8_MAX; };
    if (!byte(tags.primaries) || !byte(tags.transfer) || !KnownCodes(tags.primaries, tags.transfer)) return false;
    codes = {std::uint8_t(tags.primaries), std::uint8_t(tags.transfer), zel::Matrix::kRGB,
             std::uint8_t(tags.fullRange != 0)};
    return true;
}

void SetColorChunks(png_structp png, png_infop info, const zel::ColorSpace& colorSpace,
                    const PNGEncodeOptions& options) {
    // The chunk list points into these three arrays, so they live at function scope, until libpng
    // has taken its copy at the end.
    std::uint8_t codePoints[kCodePointsBytes] = {};
    std::uint8_t display[kMasteringDisplayBytes] = {};
    std::uint8_t lightLevel[kContentLightLevelBytes] = {};
    std::vector<png_unknown_chunk> chunks;
    if (options.colorSpaceChunks) {
        PNGCodePoints codes;
        if (CodePointsOf(colorSpace, codes)) {
            codePoints[0] = codes.colourPrimaries;
            codePoints[1] = codes.transferCharacteristics;
            codePoints[2] = codes.matrixCoefficients;
            codePoints[3] = codes.videoFullRange;
            chunks.push_back(UnknownChunk("cICP", codePoints, sizeof codePoints));
        } else if (colorSpace.IsICC() && colorSpace.iccProfile && colorSpace.iccProfile->size() > 0) {
            const std::string name = ProfileName(colorSpace.identifier);
            png_set_iCCP(png, info, name.c_str(), PNG_COMPRESSION_TYPE_BASE, colorSpace.iccProfile->data(),
                         png_uint_32(colorSpace.iccProfile->size()));
        }
    }
    if (const auto& m = options.masteringDisplay) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 2; ++j) PutBigEndian16(ChromaticityCode(m->primaries[i][j]), display + 4 * i + 2 * j);
        PutBigEndian16(ChromaticityCode(m->white[0]), display + 12);
        PutBigEndian16(ChromaticityCode(m->white[1]), display + 14);
        PutBigEndian32(LuminanceCode(m->maxLuminance), display + 16);
        PutBigEndian32(LuminanceCode(m->minLuminance), display + 20);
        chunks.push_back(UnknownChunk("mDCV", display, sizeof display));
    }
    if (const auto& level = options.contentLightLevel) {
        PutContentLightLevel(*level, lightLevel);
        chunks.push_back(UnknownChunk("cLLI", lightLevel, sizeof lightLevel));
    }
    // An iCCP profile went to libpng through its own call and is not in this list, so with nothing
    // else to write there is nothing left to register.
    if (chunks.empty()) return;
    // libpng copies the data. cICP and mDCV are unsafe to copy (capital fourth letter), which libpng
    // writes only when told to keep them always.
    static const png_byte kWritten[] = "cICP\0mDCV\0cLLI";
    // libpng reads the list as names of five bytes, four letters and a NUL; the literal's own
    // terminator completes the third. The count has to match the names.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS, kWritten, 3);
    png_set_unknown_chunks(png, info, chunks.data(), int(chunks.size()));
    for (int i = 0; i < int(chunks.size()); ++i) png_set_unknown_chunk_location(png, info, i, PNG_HAVE_IHDR);
}

}  // namespace VF::png

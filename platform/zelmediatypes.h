// SPDX-License-Identifier: BSD-3-Clause
// Media types library: pixel formats and their constants, colour spaces, colour-management
// settings, pixel aspect ratio, render quality and field type, the colour-space cache and the
// pixel-format helpers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "zelcore.h"

namespace zel {

// ---------------------------------------------------------------------------------------------
// PixelFormat: a four-character code (first character in the most significant byte) and a
// properties word. Two formats are equal when both words are.
struct PixelFormat {
    std::uint32_t code = 0;
    std::uint32_t properties = 0;

    friend constexpr bool operator==(const PixelFormat& a, const PixelFormat& b) {
        return a.code == b.code && a.properties == b.properties;
    }
    friend constexpr bool operator!=(const PixelFormat& a, const PixelFormat& b) { return !(a == b); }
};
static_assert(sizeof(PixelFormat) == 8, "PixelFormat is two 32-bit words");

constexpr std::uint32_t FourCC(char a, char b, char c, char d) {
    return (std::uint32_t(std::uint8_t(a)) << 24) | (std::uint32_t(std::uint8_t(b)) << 16) |
           (std::uint32_t(std::uint8_t(c)) << 8) | std::uint32_t(std::uint8_t(d));
}

// Properties word bit fields.
namespace pixelprops {
constexpr std::uint32_t kYUV = 1u << 0;
constexpr std::uint32_t kDepthShift = 1, kDepthMask = 7u << kDepthShift;
constexpr std::uint32_t kDepth8 = 0, kDepth10 = 1, kDepth16 = 2, kDepth15u = 3, kDepth24 = 4, kDepth32f = 5;
constexpr std::uint32_t kFloat = 1u << 4;  // float samples: no clamping on encoding
constexpr std::uint32_t kMatrixShift = 5, kMatrixMask = 3u << kMatrixShift;
constexpr std::uint32_t kMatrix709 = 1;
constexpr std::uint32_t kVideoRange = 1u << 7;
constexpr std::uint32_t kFourthShift = 8, kFourthMask = 7u << kFourthShift;
constexpr std::uint32_t kFourthAlpha = 1, kFourthPadding = 2;
constexpr std::uint32_t kInterleaveShift = 11, kInterleaveMask = 3u << kInterleaveShift;
constexpr std::uint32_t kInterleaved = 0, kTwoComponentsPerPixel = 1;
constexpr std::uint32_t kARGB = 1u << 13;
constexpr std::uint32_t kKindShift = 19, kKindMask = 3u << kKindShift;
constexpr std::uint32_t kKindUncompressed = 1, kKindDV = 2;
constexpr std::uint32_t kComponentsShift = 21, kComponentsMask = 3u << kComponentsShift;
constexpr std::uint32_t kSingleComponent = 2;

constexpr std::uint32_t Depth(std::uint32_t properties) { return (properties & kDepthMask) >> kDepthShift; }
constexpr std::uint32_t Kind(std::uint32_t properties) { return (properties & kKindMask) >> kKindShift; }
constexpr std::uint32_t Fourth(std::uint32_t properties) { return (properties & kFourthMask) >> kFourthShift; }
constexpr std::uint32_t Interleave(std::uint32_t properties) {
    return (properties & kInterleaveMask) >> kInterleaveShift;
}
constexpr std::uint32_t MatrixVariant(std::uint32_t properties) { return (properties & kMatrixMask) >> kMatrixShift; }

constexpr std::uint32_t Uncompressed(std::uint32_t depth, std::uint32_t fourth, std::uint32_t extra = 0) {
    return (depth << kDepthShift) | (fourth << kFourthShift) | (kKindUncompressed << kKindShift) | extra;
}
}  // namespace pixelprops

constexpr std::uint32_t kPixelFormatProperties_Any = 0xFFFFFFFFu;
constexpr std::uint32_t kPixelFormatProperties_Invalid = 0u;

namespace detail {
using namespace pixelprops;
constexpr std::uint32_t kFloatRGB = Uncompressed(kDepth32f, kFourthAlpha, kFloat);
constexpr std::uint32_t kFloatYUV = Uncompressed(kDepth32f, kFourthAlpha, kFloat | kYUV);
}  // namespace detail

// RGB, B G R A in memory (low address first).
constexpr PixelFormat kPixelFormat_BGRA_4444_8u{
    FourCC('B', 'G', 'R', 'A'), pixelprops::Uncompressed(pixelprops::kDepth8, pixelprops::kFourthAlpha)};
constexpr PixelFormat kPixelFormat_BGRA_4444_15u{
    FourCC('B', 'G', 'R', 'A'), pixelprops::Uncompressed(pixelprops::kDepth15u, pixelprops::kFourthAlpha)};
constexpr PixelFormat kPixelFormat_BGRA_4444_32f{FourCC('B', 'G', 'R', 'A'), detail::kFloatRGB};
constexpr PixelFormat kPixelFormat_BGRX_4444_8u{
    FourCC('B', 'G', 'R', 'X'), pixelprops::Uncompressed(pixelprops::kDepth8, pixelprops::kFourthPadding)};
// RGB, A R G B in memory.
constexpr PixelFormat kPixelFormat_ARGB_4444_8u{
    FourCC('A', 'R', 'G', 'B'),
    pixelprops::Uncompressed(pixelprops::kDepth8, pixelprops::kFourthAlpha, pixelprops::kARGB)};
constexpr PixelFormat kPixelFormat_ARGB_4444_15u{
    FourCC('A', 'R', 'G', 'B'),
    pixelprops::Uncompressed(pixelprops::kDepth15u, pixelprops::kFourthAlpha, pixelprops::kARGB)};
constexpr PixelFormat kPixelFormat_ARGB_4444_32f{FourCC('A', 'R', 'G', 'B'), detail::kFloatRGB | pixelprops::kARGB};
// YUV, V U Y A in memory. 8-bit and 15u are video range; the plain ones use the BT.601 matrix.
constexpr PixelFormat kPixelFormat_VUYA_4444_8u{FourCC('V', 'U', 'Y', 'A'),
                                                pixelprops::Uncompressed(pixelprops::kDepth8, pixelprops::kFourthAlpha,
                                                                         pixelprops::kYUV | pixelprops::kVideoRange)};
constexpr PixelFormat kPixelFormat_VUYA_4444_8u_709{
    FourCC('V', 'U', 'Y', 'A'), pixelprops::Uncompressed(pixelprops::kDepth8, pixelprops::kFourthAlpha,
                                                         pixelprops::kYUV | pixelprops::kVideoRange |
                                                             (pixelprops::kMatrix709 << pixelprops::kMatrixShift))};
constexpr PixelFormat kPixelFormat_VUYA_4444_15u{
    FourCC('V', 'U', 'Y', 'A'), pixelprops::Uncompressed(pixelprops::kDepth15u, pixelprops::kFourthAlpha,
                                                         pixelprops::kYUV | pixelprops::kVideoRange)};
constexpr PixelFormat kPixelFormat_VUYA_4444_32f{FourCC('V', 'U', 'Y', 'A'), detail::kFloatYUV};
constexpr PixelFormat kPixelFormat_VUYA_4444_32f_709{
    FourCC('V', 'U', 'Y', 'A'), detail::kFloatYUV | (pixelprops::kMatrix709 << pixelprops::kMatrixShift)};
// Packed 4:2:2, U Y0 V Y1 bytes, BT.601 video range: two components per pixel, 2 bytes a pixel.
constexpr PixelFormat kPixelFormat_UYVY_422_8u{
    FourCC('U', 'Y', 'V', 'Y'),
    pixelprops::Uncompressed(pixelprops::kDepth8, 0,
                             pixelprops::kYUV | pixelprops::kVideoRange |
                                 (pixelprops::kTwoComponentsPerPixel << pixelprops::kInterleaveShift))};
// Packed 10-bit RGB, one little-endian 32-bit word a pixel: R in bits 20-29, G 10-19, B 0-9, full range.
constexpr PixelFormat kPixelFormat_RGB_444_10u{FourCC('R', '1', '0', 'k'),
                                               pixelprops::Uncompressed(pixelprops::kDepth10, 0)};

// Packed 10-bit 4:2:2 ('v210'): six pixels in four little-endian 32-bit words, rows of whole
// groups of 48 pixels (128 bytes). Two components per pixel and no whole bytes per pixel, so its
// bytes per pixel are 0; the renderer does not address it.
constexpr PixelFormat kPixelFormat_V210_422_10u{
    FourCC('v', '2', '1', '0'),
    pixelprops::Uncompressed(pixelprops::kDepth10, 0,
                             pixelprops::kYUV | pixelprops::kVideoRange |
                                 (pixelprops::kTwoComponentsPerPixel << pixelprops::kInterleaveShift))};

// DV formats: compressed, not addressable by the renderer.
constexpr std::uint32_t kDVProperties = pixelprops::kKindDV << pixelprops::kKindShift | pixelprops::kYUV;
constexpr PixelFormat kPixelFormat_NTSCDV25{FourCC('d', 'v', 's', 'n'), kDVProperties};
constexpr PixelFormat kPixelFormat_PALDV25{FourCC('d', 'v', 's', 'p'), kDVProperties};
constexpr PixelFormat kPixelFormat_NTSCDV50{FourCC('d', 'v', '5', 'n'), kDVProperties};
constexpr PixelFormat kPixelFormat_PALDV50{FourCC('d', 'v', '5', 'p'), kDVProperties};
constexpr PixelFormat kPixelFormat_NTSC_DV100_720p{FourCC('d', 'v', 'h', 'q'), kDVProperties};
constexpr PixelFormat kPixelFormat_PAL_DV100_720p{FourCC('d', 'v', 'h', 'p'), kDVProperties};
constexpr PixelFormat kPixelFormat_NTSC_DV100_1080i{FourCC('d', 'v', 'h', '6'), kDVProperties};
constexpr PixelFormat kPixelFormat_PAL_DV100_1080i{FourCC('d', 'v', 'h', '5'), kDVProperties};

constexpr PixelFormat kPixelFormat_Any{FourCC('*', '*', '*', '*'), kPixelFormatProperties_Any};

bool IsDVPixelFormat(const PixelFormat& format);
// Bytes of one compressed frame of a DV format (IEC 61834-2, SMPTE 314M and SMPTE 370M DIF
// frames); 0 for other formats.
std::uint32_t DVFrameBytes(const PixelFormat& format);

// Bytes of one row of width pixels of an uncompressed format (4:2:2 rows rounded up to whole
// pixel pairs, packed 10-bit rows 4 bytes a pixel, 'v210' rows 128 bytes per 48 pixels); 0 for
// formats it cannot size.
std::int64_t UncompressedPixelFormatRowBytes(const PixelFormat& format, int width);

// Bytes of one pixel by the properties word: interleaved four-component formats 4 samples,
// two-components-per-pixel formats 2 (10-bit ones 4 when bits 8-10 are 3, else 0), 10-bit
// formats 4, three-component formats 3, single-component formats 1 sample; 0 otherwise and for
// formats of another kind than uncompressed.
int BytesPerPixelForPixelFormat(const PixelFormat& format);

// ---------------------------------------------------------------------------------------------
using RenderQuality = int;  // 1 draft ... 5 and above: highest
constexpr RenderQuality kRenderQuality_Draft = 1;
constexpr RenderQuality kRenderQuality_Low = 2;
constexpr RenderQuality kRenderQuality_Medium = 3;
constexpr RenderQuality kRenderQuality_High = 4;
constexpr RenderQuality kRenderQuality_Max = 5;

using FieldType = int;  // -1 take the source's, 0 progressive, 1 upper first, 2 lower first, 3 any
constexpr FieldType kFieldType_Default = -1;
constexpr FieldType kFieldType_Progressive = 0;
constexpr FieldType kFieldType_UpperFirst = 1;
constexpr FieldType kFieldType_LowerFirst = 2;
constexpr FieldType kFieldType_Any = 3;

// The addressable four-component format that holds samples of the given format without loss at
// the given quality: the 8-bit BGRA or VUYA format for 8-bit formats, 15u for deeper integer
// formats (32-bit float at quality 5 and above), 32-bit float for float formats.
PixelFormat Select4444PixelFormat(const PixelFormat& format, RenderQuality quality);
// The four-character code of the known format with these properties (bit 19-20 kind ignored);
// FourCC('b','a','d','f') for the invalid properties, 0 when no format has them.
std::uint32_t GuessNameForProperties(std::uint32_t properties);

// ---------------------------------------------------------------------------------------------
struct PixelAspectRatio {
    int numerator = 1;
    int denominator = 1;
    PixelAspectRatio() = default;
    PixelAspectRatio(int n, int d) : numerator(n), denominator(d) {}
    // Equal ratios compare equal (2:2 equals 1:1).
    friend bool operator==(const PixelAspectRatio& a, const PixelAspectRatio& b) {
        return std::int64_t(a.numerator) * b.denominator == std::int64_t(b.numerator) * a.denominator;
    }
    friend bool operator!=(const PixelAspectRatio& a, const PixelAspectRatio& b) { return !(a == b); }
};

// ---------------------------------------------------------------------------------------------
// ColorSpace: a value. Equal Guids mean the same colour space.
enum ColorSpaceKind : std::uint32_t {
    kColorSpaceKind_Empty = 0,
    kColorSpaceKind_Model = 1,
    kColorSpaceKind_ICC = 2,
    kColorSpaceKind_OCIO = 3,
    kColorSpaceKind_NonColorManaged = 4,
};

struct ColorSpace {
    std::string identifier;  // UTF-8; the model name or code text, the ICC profile's name
    std::uint32_t kind = kColorSpaceKind_Empty;
    std::uint8_t isLinear = 0;                         // the linear-light variant of another colour space
    std::shared_ptr<const RecycledMemory> iccProfile;  // ICC kind: the profile bytes
    std::string ocioConfiguration;                     // OCIO kind: configuration path ("" default)
    std::string ocioColorSpaceName;                    // OCIO kind: colour-space name

    bool empty() const { return kind == kColorSpaceKind_Empty; }
    bool IsModel() const { return kind == kColorSpaceKind_Model; }
    bool IsICC() const { return kind == kColorSpaceKind_ICC; }
    bool IsOCIO() const { return kind == kColorSpaceKind_OCIO; }
    bool IsNonColorManaged() const { return kind == kColorSpaceKind_NonColorManaged; }

    // 128-bit hash of the kind, identifier, linear flag, profile bytes and OpenColorIO names.
    Guid ToGuid() const;
    // The same colour space, byte for byte: kind, identifier, linear flag, profile bytes and
    // OpenColorIO names. Equal Guids only suggest it: a Guid is a hash, and a file can be made to
    // have the Guid of another. A profile block shared by both is compared by address.
    bool SameAs(const ColorSpace& other) const;

    static ColorSpace Model(const std::string& identifier);
    static ColorSpace ICC(const void* profileBytes, std::size_t size, const std::string& name);
    static ColorSpace OCIO(const std::string& configuration, const std::string& colorSpaceName);
    static ColorSpace NonColorManaged();
};

// Registers a colour space under its Guid, so it can be found again by Guid.
Guid AddColorSpaceToCache(const ColorSpace& colorSpace);
bool FindColorSpaceInCache(const Guid& guid, ColorSpace& colorSpace);

// ---------------------------------------------------------------------------------------------
struct GraphicsWhiteLuminance {
    float value = 203.0f;  // cd/m²; ITU-R BT.2408 reference white by default
};

class ColorManagementSettings {
public:
    ColorManagementSettings() = default;
    explicit ColorManagementSettings(GraphicsWhiteLuminance luminance) : luminance_(luminance) {}

    // Valid for a graphics white from 1 to 10000 cd/m².
    bool IsValid() const;
    Guid ToGuid() const;
    GraphicsWhiteLuminance GetGraphicsWhiteLuminance() const { return luminance_; }

private:
    GraphicsWhiteLuminance luminance_;
};

}  // namespace zel

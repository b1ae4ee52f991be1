// SPDX-License-Identifier: BSD-3-Clause
#include "imagefiles/ImageFormats.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>

namespace CSC {

namespace {

// A null pointer in extensions or signatures marks an unused slot, and loops over them must skip
// it. Both slots of a row have equal rank.
struct FormatEntry {
    ImageFileFormat format;
    const char* name;
    const char* plugin;         // OpenImageIO's, nullptr for the library's own codec
    const char* inMemoryName;   // a name with the format's extension
    const char* extensions[2];  // of output names, lower case
    const char* signatures[2];  // the first bytes of a file
    // The length is given because strlen would be wrong for TIFF: its signatures contain a zero
    // byte, so "MM\0*" would count as 2 bytes instead of 4. One length covers both signatures of a
    // row.
    std::size_t signatureBytes;
    // Integer depths must stand in ascending order: DefaultDepthForFormat takes the first that is
    // deep enough and the last as the deepest. The first entry is also its last resort.
    std::initializer_list<ImageSampleDepth> depths;
};

using D = ImageSampleDepth;

// One table of formats: everything the library says of one is in its row.
const FormatEntry kFormats[] = {
    {ImageFileFormat::kPNG,
     "PNG",
     nullptr,
     "image.png",
     {".png", nullptr},
     {"\x89PNG\r\n\x1A\n", nullptr},
     8,
     {D::k8, D::k16}},
    // OpenEXR 2.0 7.1: the magic number 20000630 as a little-endian 32-bit integer.
    {ImageFileFormat::kOpenEXR,
     "OpenEXR",
     "openexr",
     "image.exr",
     {".exr", nullptr},
     {"\x76\x2F\x31\x01", nullptr},
     4,
     {D::k16Float, D::k32Float}},
    // TIFF 6.0 section 2: byte order and 42.
    {ImageFileFormat::kTIFF,
     "TIFF",
     "tiff",
     "image.tif",
     {".tif", ".tiff"},
     {"II*\0", "MM\0*"},
     4,
     {D::k8, D::k16, D::k32Float}},
    // SMPTE ST 268: the magic number in either byte order.
    {ImageFileFormat::kDPX, "DPX", "dpx", "image.dpx", {".dpx", nullptr}, {"SDPX", "XPDS"}, 4, {D::k10}},
    // ITU-T T.81: SOI followed by a marker.
    {ImageFileFormat::kJPEG, "JPEG", "jpeg", "image.jpg", {".jpg", ".jpeg"}, {"\xFF\xD8\xFF", nullptr}, 3, {D::k8}},
};

// Returns a pointer into the constant table, which the caller does not own. kUnknown has no row
// and gives nullptr, so callers test the result before using it.
const FormatEntry* EntryOf(ImageFileFormat format) {
    for (const FormatEntry& entry : kFormats)
        if (entry.format == format) return &entry;
    return nullptr;
}

struct DepthEntry {
    ImageSampleDepth depth;
    const char* name;
    // 0 marks a float depth. Code that rounds or scales codes tests for it first.
    int integerBits;
};

const DepthEntry kDepths[] = {
    {D::k8, "8", 8}, {D::k10, "10", 10}, {D::k16, "16", 16}, {D::k16Float, "16f", 0}, {D::k32Float, "32f", 0},
};

struct SourceEntry {
    ImageColorSource source;
    const char* name;
};

const SourceEntry kSources[] = {
    {ImageColorSource::kDefault, "no colour tag"},
    {ImageColorSource::kGiven, "given"},
    {ImageColorSource::kCICP, "cICP chunk"},
    {ImageColorSource::kICCP, "iCCP chunk"},
    {ImageColorSource::kSRGB, "sRGB chunk"},
    {ImageColorSource::kGAMAcHRM, "gAMA and cHRM chunks"},
    {ImageColorSource::kEmbeddedProfile, "embedded ICC profile"},
    {ImageColorSource::kChromaticities, "chromaticities"},
    {ImageColorSource::kColorSpaceName, "cscColorSpace attribute"},
    {ImageColorSource::kDPXCodes, "DPX transfer and colorimetric codes"},
};

}  // namespace

const char* ImageFileFormatName(ImageFileFormat format) {
    const FormatEntry* entry = EntryOf(format);
    return entry ? entry->name : "unknown";
}

// Looks at the last extension only and ignores case, so Shot.TIF is TIFF and a.png.bak is unknown.
// The file itself is not opened.
ImageFileFormat ImageFileFormatForPath(const std::string& path) {
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of('/');
    // A dot before the last slash belongs to a directory: in out.d/picture the dot is at 5 - 2 = 3
    // and the slash at 5, so the name has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return ImageFileFormat::kUnknown;
    std::string extension = path.substr(dot);
    // The parameter is an unsigned char because tolower is undefined for negative values, which
    // bytes above 127 would be where char is signed.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    for (const FormatEntry& entry : kFormats)
        for (const char* candidate : entry.extensions)
            if (candidate && extension == candidate) return entry.format;
    return ImageFileFormat::kUnknown;
}

const char* ImageSampleDepthName(ImageSampleDepth depth) {
    for (const DepthEntry& entry : kDepths)
        if (entry.depth == depth) return entry.name;
    return "?";
}

// False for kUnknown at any depth, as it has no row.
bool ImageFileFormatHoldsDepth(ImageFileFormat format, ImageSampleDepth depth) {
    const FormatEntry* entry = EntryOf(format);
    return entry && std::find(entry->depths.begin(), entry->depths.end(), depth) != entry->depths.end();
}

// Keeps the input depth where the format holds it, or where the format is unknown. Otherwise a
// float input prefers a float depth: k16Float becomes k32Float for TIFF. Integer inputs go through
// the search below: k10 becomes k16 for PNG.
ImageSampleDepth DefaultDepthForFormat(ImageFileFormat format, ImageSampleDepth input) {
    const FormatEntry* entry = EntryOf(format);
    if (!entry) return input;
    if (ImageFileFormatHoldsDepth(format, input)) return input;
    const int inputBits = imagefiles::IntegerBits(input);
    if (inputBits == 0) {
        for (const ImageSampleDepth depth : entry->depths)
            if (imagefiles::IntegerBits(depth) == 0) return depth;
    }
    // The shallowest integer depth that keeps every input code, else the deepest there is.
    const int bits = inputBits == 0 ? 16 : inputBits;
    // For DPX, k8 input finds k10 as keeping. k16 input finds none that is deep enough and falls
    // back to deepest, again k10. A float input to PNG counts as 16 bits and gives k16.
    std::optional<ImageSampleDepth> keeping, deepest;
    for (const ImageSampleDepth depth : entry->depths) {
        const int integer = imagefiles::IntegerBits(depth);
        if (integer == 0) continue;
        if (integer >= bits && !keeping) keeping = depth;
        deepest = depth;
    }
    // OpenEXR has no integer depth, so for integer input both are unset and the first entry,
    // k16Float, is taken.
    return keeping ? *keeping : deepest.value_or(*entry->depths.begin());
}

const char* ImageColorSourceName(ImageColorSource source) {
    for (const SourceEntry& entry : kSources)
        if (entry.source == source) return entry.name;
    return "?";
}

namespace imagefiles {

// The size is compared before the memory, so a file shorter than a signature is not read past its
// end: the two bytes FF D8 alone give kUnknown, not JPEG.
ImageFileFormat FormatOfContent(const std::uint8_t* bytes, std::size_t size) {
    for (const FormatEntry& entry : kFormats)
        for (const char* signature : entry.signatures)
            if (signature && size >= entry.signatureBytes && std::memcmp(bytes, signature, entry.signatureBytes) == 0)
                return entry.format;
    return ImageFileFormat::kUnknown;
}

const char* OpenImageIOPluginName(ImageFileFormat format) {
    const FormatEntry* entry = EntryOf(format);
    return entry ? entry->plugin : nullptr;
}

// For kUnknown the name has no extension, so it points to no plugin.
const char* InMemoryName(ImageFileFormat format) {
    const FormatEntry* entry = EntryOf(format);
    return entry ? entry->inMemoryName : "image";
}

// A depth without a row also gives 0 and is then treated like a float depth.
int IntegerBits(ImageSampleDepth depth) {
    for (const DepthEntry& entry : kDepths)
        if (entry.depth == depth) return entry.integerBits;
    return 0;
}

}  // namespace imagefiles
}  // namespace CSC

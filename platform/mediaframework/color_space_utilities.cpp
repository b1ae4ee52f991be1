// Colour-space utilities of the media framework: the BT.709 and BT.601 families, the OR709
// working space, matching, synchronisation with pixel formats and readable names.
#include "color_tags_internal.h"

namespace zel {

namespace {

struct CodeName {
    std::int32_t code;
    const char* name;
};

// ITU-T H.273 Tables 2, 3 and 4, and the vendor codes of the camera logs.
const CodeName kPrimariesNames[] = {
    {1, "BT.709"},     {2, "unspecified"},       {4, "BT.470 System M"}, {5, "BT.601 625"},  {6, "BT.601 525"},
    {7, "SMPTE 240M"}, {8, "generic film"},      {9, "BT.2020"},         {10, "CIE XYZ"},    {11, "DCI-P3"},
    {12, "P3 D65"},    {22, "EBU Tech. 3213-E"}, {1010, "S-Gamut"},      {1011, "S-Gamut3"}, {1012, "S-Gamut3.Cine"},
    {1020, "V-Gamut"}, {1030, "Cinema Gamut"},
};
const CodeName kTransferNames[] = {
    {1, "BT.709"},          {2, "unspecified"}, {4, "gamma 2.2"},       {5, "gamma 2.8"},      {6, "BT.601"},
    {7, "SMPTE 240M"},      {8, "linear"},      {11, "xvYCC"},          {13, "sRGB"},          {14, "BT.2020 10-bit"},
    {15, "BT.2020 12-bit"}, {16, "PQ"},         {17, "SMPTE ST 428-1"}, {18, "HLG"},           {1000, "S-Log2"},
    {1001, "S-Log3"},       {1010, "V-Log"},    {1020, "Canon Log 2"},  {1021, "Canon Log 3"}, {1022, "Canon Log"},
};
const CodeName kMatrixNames[] = {
    {0, "RGB"},        {1, "BT.709"},      {2, "unspecified"}, {5, "BT.601 625"}, {6, "BT.601 525"},
    {7, "SMPTE 240M"}, {9, "BT.2020 NCL"}, {10, "BT.2020 CL"}, {14, "ICtCp"},
};

template <std::size_t N>
std::string NameOfCode(const CodeName (&table)[N], std::int32_t code) {
    for (const CodeName& entry : table) {
        if (entry.code == code) return entry.name;
    }
    return "code " + std::to_string(code);
}

std::string DescribeTags(const TaggedColorSpace& tags) {
    static const char* const kReferred[] = {"display-referred", "scene-referred", "reference unspecified"};
    std::string text = "Primaries " + NameOfCode(kPrimariesNames, tags.primaries);
    text += ", transfer " + NameOfCode(kTransferNames, tags.transfer);
    text += ", matrix " + NameOfCode(kMatrixNames, tags.matrix);
    text += tags.fullRange ? ", full range" : ", narrow range";
    text += ", ";
    text += tags.referred <= 2 ? kReferred[tags.referred] : "reference unspecified";
    text += ", " + std::to_string(tags.bitDepth) + "-bit";
    return text;
}

constexpr std::int32_t kMatrixRGB = 0;
constexpr std::int32_t kMatrixBT709 = 1;  // ITU-T H.273 Table 4
constexpr std::int32_t kMatrixUnspecified = 2;
constexpr std::int32_t kMatrixBT601 = 6;

}  // namespace

namespace WorkingSpace {
ColorSpace OR709() { return ColorSpace::Model(kOR709WorkingIdentifier); }
}  // namespace WorkingSpace

bool IsRec709ColorSpace(const ColorSpace& colorSpace) {
    if (!colorSpace.IsModel()) return false;
    const std::string& id = colorSpace.identifier;
    return id == "BT.709" || id == "BT.709 RGB" || id == "BT.709 RGB Full" || id == kOR709WorkingIdentifier;
}

bool IsRec601ColorSpace(const ColorSpace& colorSpace) {
    if (!colorSpace.IsModel()) return false;
    const std::string& id = colorSpace.identifier;
    return id == "BT.601 525" || id == "BT.601 525 RGB" || id == "BT.601 625" || id == "BT.601 625 RGB";
}

ColorSpace SynchronizeColorSpaceWithPixelFormat(const ColorSpace& colorSpace, const PixelFormat& format) {
    if (!colorSpace.IsModel()) return colorSpace;
    if (format.properties == kPixelFormatProperties_Any || (format.properties & pixelprops::kYUV) == 0) {
        return colorSpace;
    }
    TaggedColorSpace tags = TaggedColorSpaceFromID(colorSpace.identifier);
    if (tags.matrix != kMatrixRGB && tags.matrix != kMatrixUnspecified) return colorSpace;
    tags.matrix = pixelprops::MatrixVariant(format.properties) == pixelprops::kMatrix709 ? kMatrixBT709 : kMatrixBT601;
    ColorSpace synchronized = ColorSpace::Model(TaggedColorSpaceToID(tags));
    synchronized.isLinear = colorSpace.isLinear;
    return synchronized;
}

bool DoColorSpacesMatch(const ColorSpace& a, const ColorSpace& b, const MatchColorSpaceFlag& flag) {
    if (!a.IsModel() || !b.IsModel()) return a.SameAs(b);
    if (a.isLinear != b.isLinear) return false;
    const TaggedColorSpace ta = TaggedColorSpaceFromID(a.identifier);
    const TaggedColorSpace tb = TaggedColorSpaceFromID(b.identifier);
    if ((flag & kMatchColorSpace_Primaries) && ta.primaries != tb.primaries) return false;
    if ((flag & kMatchColorSpace_Transfer) && ta.transfer != tb.transfer) return false;
    if ((flag & kMatchColorSpace_Matrix) && ta.matrix != tb.matrix) return false;
    if ((flag & kMatchColorSpace_Range) && (ta.fullRange != 0) != (tb.fullRange != 0)) return false;
    return true;
}

std::string ZELColorSpaceToString(const ColorSpace& colorSpace, int descriptiveName, int /*reserved*/) {
    switch (colorSpace.kind) {
        case kColorSpaceKind_Empty:
            return "Empty";
        case kColorSpaceKind_Model:
            if (descriptiveName == 1 && IsCodeText(colorSpace.identifier)) {
                return DescribeTags(TaggedColorSpaceFromID(colorSpace.identifier));
            }
            return colorSpace.identifier;
        case kColorSpaceKind_OCIO:
            return colorSpace.ocioColorSpaceName;
        case kColorSpaceKind_NonColorManaged:
            return kNonColorManagedName;
        default:
            return colorSpace.identifier;  // ICC: the profile's name
    }
}

int GetSupportedColorimetryForTransferCharacteristic(int transferCharacteristic) {
    // Camera logs exist only as scene-referred curves.
    constexpr int kFirstCameraLogCode = 1000;
    constexpr int kSceneColorimetry = 1;
    return transferCharacteristic >= kFirstCameraLogCode ? kSceneColorimetry : 0;
}

}  // namespace zel

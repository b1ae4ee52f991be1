// SPDX-License-Identifier: BSD-3-Clause
// Media framework library: the frame interfaces, colour tags, colour codes, predefined colour
// spaces, colour-space matching and the OR709 working space.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "namedcodes.h"
#include "zelcore.h"
#include "zelmediatypes.h"

namespace zel {

// ---------------------------------------------------------------------------------------------
template <class T>
struct RectT {
    T left = 0;
    T top = 0;
    T width = 0;
    T height = 0;

    RectT() = default;
    RectT(T l, T t, T w, T h) : left(l), top(t), width(w), height(h) {}
    T Width() const { return width; }
    T Height() const { return height; }
    T Right() const { return left + width; }
    T Bottom() const { return top + height; }
    friend bool operator==(const RectT& a, const RectT& b) {
        return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
    }
    friend bool operator!=(const RectT& a, const RectT& b) { return !(a == b); }
};
using Rect = RectT<int>;

// Opaque attributes a frame carries; copies hand them on unchanged.
using ExtendedAttributes = std::map<std::string, std::string>;

// ---------------------------------------------------------------------------------------------
// Frame interfaces. Each is queried from the frame object by its identifier.
// {6A0C8F0E-3B57-4C1D-9E62-0D41A7B2C915}
class IVideoFrame {
public:
    static const Guid kInterfaceId;
    static constexpr const char* kTypeName = "IVideoFrame";

    virtual Rect GetBounds() const = 0;
    virtual PixelAspectRatio GetPixelAspectRatio() const = 0;
    virtual PixelFormat GetPixelType() const = 0;
    virtual bool GetReadOnly() const = 0;
    virtual FieldType GetFieldType() const = 0;
    virtual void SetFieldType(FieldType fieldType) = 0;
    virtual int GetAlphaType() const = 0;
    virtual void SetAlphaType(int alphaType) = 0;
    virtual bool GetHasAlpha() const = 0;
    virtual ExtendedAttributes GetExtendedAttributes() const = 0;
    virtual void SetExtendedAttributes(const ExtendedAttributes& attributes) = 0;
    // A new frame of the same kind, format, size, colour space and attributes, pixels copied.
    virtual InterfaceRef<IVideoFrame> Duplicate() const = 0;
    virtual bool GetOptionalRect(Rect& rect) const = 0;
    virtual void SetOptionalRect(const Rect& rect) = 0;
    virtual ColorSpace GetColorSpace() const = 0;
    virtual void SetName(const std::string& name) = 0;
    virtual std::string GetName() const = 0;

protected:
    ~IVideoFrame() = default;
};

// {58D1D4D6-E9FB-4FE0-A8BC-3A3C7634EB3B}
class IVideoFrameMemoryAccess {
public:
    static const Guid kInterfaceId;
    static constexpr const char* kTypeName = "IVideoFrameMemoryAccess";

    // Memory line 0 (frames are stored bottom-up: line 0 is the bottom picture row).
    virtual void* GetBaseAddress() const = 0;
    virtual std::uint64_t GetDataSize() const = 0;

protected:
    ~IVideoFrameMemoryAccess() = default;
};

// {282D21CF-D8DA-4E4F-82BE-6E9C176CA796}
class IVideoFrame2DPixelMemoryAccess {
public:
    static const Guid kInterfaceId;
    static constexpr const char* kTypeName = "IVideoFrame2DPixelMemoryAccess";

    virtual int GetBytesPerPixel() const = 0;  // 0 for packed formats
    virtual std::int32_t GetRowBytes() const = 0;
    virtual void* GetFirstFieldBaseAddress() const = 0;   // field 0
    virtual void* GetSecondFieldBaseAddress() const = 0;  // field 1
    virtual std::int32_t GetFieldRowBytes() const = 0;    // two memory lines
    // True when the field is memory lines 1, 3, 5 ...
    virtual bool FieldStartsOnSecondLine(int field) const = 0;

protected:
    ~IVideoFrame2DPixelMemoryAccess() = default;
};

// {31244FCF-3C43-4B40-93DD-2A02F7EE3787}
class IHardwareResidentCPUFrameConversion {
public:
    static const Guid kInterfaceId;
    static constexpr const char* kTypeName = "IHardwareResidentCPUFrameConversion";

    virtual int ConvertToCPUFrame(InterfaceRef<IVideoFrame>& cpuFrame) = 0;
    virtual int ConvertIntoCPUFrame(const InterfaceRef<IVideoFrame>& destination) = 0;

protected:
    ~IHardwareResidentCPUFrameConversion() = default;
};

// {CF026861-A969-4B32-9A5A-349196DBA591}: marker, only queried.
class INonWriteableVideoFrame {
public:
    static const Guid kInterfaceId;
    static constexpr const char* kTypeName = "INonWriteableVideoFrame";

protected:
    ~INonWriteableVideoFrame() = default;
};

// {9BE52744-91EF-46DC-A86E-63BF7D2EA218}: marker, only queried.
class ISelfDuplicatingVideoFrame {
public:
    static const Guid kInterfaceId;
    static constexpr const char* kTypeName = "ISelfDuplicatingVideoFrame";

protected:
    ~ISelfDuplicatingVideoFrame() = default;
};

// ---------------------------------------------------------------------------------------------
// Tags of a model colour space: the codes of namedcodes.h (ITU-T H.273, vendor codes from
// kFirstVendorCode for camera logs).
struct TaggedColorSpace {
    std::int32_t primaries = Primaries::kUnspecified;
    std::int32_t transfer = Transfer::kUnspecified;
    std::int32_t matrix = Matrix::kUnspecified;
    std::uint8_t bitDepth = 10;
    std::uint8_t fullRange = 0;
    std::uint8_t reserved = 0;
    std::uint8_t referred = Referred::kUnspecified;
};
static_assert(sizeof(TaggedColorSpace) == 16, "TaggedColorSpace is 16 bytes");

// Parses a model colour space's identifier: a predefined name or the canonical code text. Text it
// cannot parse gives primaries, transfer and matrix 2 and referred 2.
TaggedColorSpace TaggedColorSpaceFromID(const std::string& identifier);

// The identifier of the model colour space with these tags: its predefined name where the tags
// are those of a name, else the canonical code text.
std::string TaggedColorSpaceToID(const TaggedColorSpace& tags);

// Colour codes as exchanged with callers.
struct SEIColorCodesRec {
    std::uint32_t colorPrimaries = Primaries::kUnspecified;
    std::uint32_t transferCharacteristics = Transfer::kUnspecified;
    std::uint32_t matrixCoefficients = Matrix::kUnspecified;
    std::uint32_t bitDepth = 8;
    std::uint32_t fullRange = 0;      // first flag
    std::uint32_t reservedFlag = 0;   // second flag: carried, not interpreted
    std::uint32_t sceneReferred = 0;  // 1 scene-referred
};
static_assert(sizeof(SEIColorCodesRec) == 28, "seven 32-bit fields");

ColorSpace ZELColorSpaceFromSEIColorCodes(const SEIColorCodesRec& codes, bool reserved);
// Fills the codes of a model colour space and answers true; other kinds answer false and leave
// the record as it was.
bool ZELColorSpaceToSEIColorCodes(const ColorSpace& colorSpace, SEIColorCodesRec& codes, bool reserved);

// The 45 predefined names (UTF-8), in a fixed order.
const std::vector<std::string>& PredefinedColorSpaceNames();
// The colour space a predefined name denotes; an unknown name gives the empty colour space.
ColorSpace ZELColorSpaceFromSDKPredefinedColorSpace(const std::string& name);

namespace WorkingSpace {
// Float RGB working frames: BT.709 primaries and transfer, RGB, full range.
ColorSpace OR709();
}  // namespace WorkingSpace

bool IsRec709ColorSpace(const ColorSpace& colorSpace);
bool IsRec601ColorSpace(const ColorSpace& colorSpace);

// A model colour space on a YUV format takes the format's matrix (BT.709 or BT.601 by its matrix
// variant) where its own matrix is 0 or 2; anything else comes back unchanged.
ColorSpace SynchronizeColorSpaceWithPixelFormat(const ColorSpace& colorSpace, const PixelFormat& format);

using MatchColorSpaceFlag = std::uint32_t;
constexpr MatchColorSpaceFlag kMatchColorSpace_Primaries = 1;
constexpr MatchColorSpaceFlag kMatchColorSpace_Transfer = 2;
constexpr MatchColorSpaceFlag kMatchColorSpace_Matrix = 4;
constexpr MatchColorSpaceFlag kMatchColorSpace_Range = 8;
constexpr MatchColorSpaceFlag kMatchColorSpace_All = 15;

// Two model colour spaces match when the tags the flag selects are equal (and linear flags
// agree); colour spaces of other kinds match when their Guids are equal.
bool DoColorSpacesMatch(const ColorSpace& a, const ColorSpace& b, const MatchColorSpaceFlag& flag);

// A readable name: the identifier, or for descriptive names a description of the codes.
std::string ZELColorSpaceToString(const ColorSpace& colorSpace, int descriptiveName, int reserved);

// Non-zero exactly for the camera-log transfer codes (kFirstVendorCode and above).
int GetSupportedColorimetryForTransferCharacteristic(int transferCharacteristic);

}  // namespace zel

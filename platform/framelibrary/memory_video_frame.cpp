// SPDX-License-Identifier: BSD-3-Clause
// In-memory video frames: one frame class whose traits decide which interfaces it answers.
#include "framelibrary.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "pixel_block_pool.h"

namespace VF {

namespace {

using namespace zel;

// Makes in-memory video frames and copies pixels between them. A creation call runs through
// CreateFrame to MakeFrame, which sizes the rows, takes a block from the pixel pool and hands it
// to a frame that owns it from then on. One class stands for each kind of frame: its traits decide
// which interfaces QueryInterface answers. Duplicates and CPU copies go through MakeFrame as well,
// so they are sized and cleared by the same rules. Format, size and layout stay fixed after
// construction, while the attributes change through plain setters without a lock.
constexpr std::int64_t kRowAlignment = 16;
// No frame the renderer handles comes near this; above it some allocators (sanitizer builds
// among them) abort instead of failing, so such requests are refused up front.
constexpr std::uint64_t kMaxFrameBytes = std::uint64_t(1) << 34;

// Deleter that gives a block back to the pool instead of freeing it. It carries the byte count
// because Release needs it, so size must be the same number that was passed to Acquire.
struct BlockReleaser {
    std::uint64_t size = 0;
    void operator()(std::uint8_t* block) const noexcept { pixelblocks::Release(block, size); }
};
using PixelBlock = std::unique_ptr<std::uint8_t, BlockReleaser>;

// Whether a new frame's memory is cleared, or only the bytes its creator will not write.
enum class Fill { kZeroed, kPixelsOverwritten };

// Sizes worked out once by ComputeLayout and kept by the frame. A DV frame leaves both row fields
// at 0 and sets only dataSize; AllocatePixels tells such frames apart by packedRowBytes being 0.
struct Layout {
    std::int32_t rowBytes = 0;
    std::int64_t packedRowBytes = 0;  // bytes of pixels in a row, without alignment or padding
    std::uint64_t dataSize = 0;
};

// Fills layout and returns 0, or returns a negative code and leaves layout untouched. A DV format
// still needs a positive width and height, although its byte count does not depend on them.
int ComputeLayout(const PixelFormat& format, int width, int height, int rowPaddingBytes, Layout& layout) {
    if (width <= 0 || height <= 0 || rowPaddingBytes < 0) return kFrameErrorBadSize;
    // A DV frame is one compressed block without rows.
    if (const std::uint32_t dvBytes = DVFrameBytes(format)) {
        layout.dataSize = dvBytes;
        return 0;
    }
    const std::int64_t packed = UncompressedPixelFormatRowBytes(format, width);
    if (packed <= 0) return kFrameErrorUnsupportedFormat;
    // The pixels are rounded up to a multiple of 16 first and the extra padding is added after. A
    // packed row of 100 bytes becomes 112, and with rowPaddingBytes 5 it becomes 117, so padded
    // rows need not stay aligned. The sum is done in 64 bits so that it cannot wrap before the
    // range check below.
    const std::int64_t rowBytes = (packed + kRowAlignment - 1) / kRowAlignment * kRowAlignment + rowPaddingBytes;
    // Field row bytes are twice the row bytes and must still fit the signed 32-bit accessors.
    if (rowBytes > std::numeric_limits<std::int32_t>::max() / 2) return kFrameErrorBadSize;
    // rowBytes < 2^30 and height < 2^31: the product fits 64 bits.
    const std::uint64_t dataSize = std::uint64_t(rowBytes) * std::uint64_t(height);
    // The second test matters where size_t has 32 bits: the later casts of dataSize to size_t rely
    // on it to lose nothing.
    if (dataSize > kMaxFrameBytes || dataSize > std::numeric_limits<std::size_t>::max()) {
        return kFrameErrorOutOfMemory;
    }
    layout.rowBytes = static_cast<std::int32_t>(rowBytes);
    layout.packedRowBytes = packed;
    layout.dataSize = dataSize;
    return 0;
}

// A frame's memory. A block may come from an earlier frame, so every byte the creator does not
// write is cleared: the row padding, or everything of a frame without rows.
PixelBlock AllocatePixels(const Layout& layout, int height, Fill fill) {
    // The block is owned together with its size from the moment it is acquired, so each later exit
    // returns it to the pool. A null block is handed on for the caller to test.
    PixelBlock block(pixelblocks::Acquire(layout.dataSize), BlockReleaser{layout.dataSize});
    if (!block) return block;
    const bool rows = layout.packedRowBytes > 0;
    if (fill == Fill::kZeroed || !rows) {
        std::memset(block.get(), 0, static_cast<std::size_t>(layout.dataSize));
    } else if (layout.rowBytes > layout.packedRowBytes) {
        // With 100 bytes of pixels in a 112-byte row, the loop clears the 12 bytes at offset 100
        // of each line and leaves the pixels as they came from the pool.
        const std::size_t padding = std::size_t(layout.rowBytes - layout.packedRowBytes);
        for (int line = 0; line < height; ++line)
            std::memset(block.get() + std::size_t(line) * std::size_t(layout.rowBytes) + layout.packedRowBytes, 0,
                        padding);
    }
    return block;
}

// A frame whose interfaces are separate base classes, all implemented here whether or not the
// traits offer them. Callers are meant to reach an optional one through QueryInterface, which is
// where the traits are checked. Since the setters take no lock, threads that share a frame must
// order their attribute changes themselves.
class MemoryVideoFrame final : public IObject,
                               public IVideoFrame,
                               public IVideoFrameMemoryAccess,
                               public IVideoFrame2DPixelMemoryAccess,
                               public IHardwareResidentCPUFrameConversion,
                               public INonWriteableVideoFrame,
                               public ISelfDuplicatingVideoFrame {
public:
    // Takes over the pixel block and checks nothing: layout must have been computed from this same
    // format, size and row padding, and pixels must hold layout.dataSize bytes.
    MemoryVideoFrame(const PixelFormat& format, int width, int height, const PixelAspectRatio& pixelAspectRatio,
                     const ColorSpace& colorSpace, const FrameTraits& traits, const Layout& layout, PixelBlock pixels)
        : format_(format),
          bounds_(0, 0, width, height),
          pixelAspectRatio_(pixelAspectRatio),
          colorSpace_(colorSpace),
          traits_(traits),
          layout_(layout),
          pixels_(std::move(pixels)) {}

    // IObject
    void* QueryInterface(const Guid& id) override {
        // Each branch casts to the exact interface before the pointer turns into void*. The bases
        // lie at different addresses within the object, so returning plain this would give the
        // caller a pointer to the wrong base.
        if (id == IVideoFrame::kInterfaceId) return static_cast<IVideoFrame*>(this);
        if (id == IVideoFrameMemoryAccess::kInterfaceId && traits_.offersMemoryAccess) {
            return static_cast<IVideoFrameMemoryAccess*>(this);
        }
        if (id == IVideoFrame2DPixelMemoryAccess::kInterfaceId && traits_.offers2DPixelMemoryAccess) {
            return static_cast<IVideoFrame2DPixelMemoryAccess*>(this);
        }
        if (id == IHardwareResidentCPUFrameConversion::kInterfaceId && traits_.hardwareResident) {
            return static_cast<IHardwareResidentCPUFrameConversion*>(this);
        }
        if (id == INonWriteableVideoFrame::kInterfaceId && traits_.nonWriteable) {
            return static_cast<INonWriteableVideoFrame*>(this);
        }
        if (id == ISelfDuplicatingVideoFrame::kInterfaceId && traits_.selfDuplicating) {
            return static_cast<ISelfDuplicatingVideoFrame*>(this);
        }
        return nullptr;
    }

    // IVideoFrame
    Rect GetBounds() const override { return bounds_; }
    PixelAspectRatio GetPixelAspectRatio() const override { return pixelAspectRatio_; }
    PixelFormat GetPixelType() const override { return format_; }
    bool GetReadOnly() const override { return traits_.readOnly; }
    FieldType GetFieldType() const override { return fieldType_; }
    void SetFieldType(FieldType fieldType) override { fieldType_ = fieldType; }
    int GetAlphaType() const override { return alphaType_; }
    void SetAlphaType(int alphaType) override { alphaType_ = alphaType; }
    // Both must hold: the trait allows alpha, and the format's fourth component is alpha. Turning
    // the trait on cannot give alpha to a format without it.
    bool GetHasAlpha() const override {
        return traits_.hasAlpha && pixelprops::Fourth(format_.properties) == pixelprops::kFourthAlpha;
    }
    ExtendedAttributes GetExtendedAttributes() const override { return attributes_; }
    void SetExtendedAttributes(const ExtendedAttributes& attributes) override { attributes_ = attributes; }
    InterfaceRef<IVideoFrame> Duplicate() const override;
    // Leaves rect as the caller had it when no rectangle was ever set.
    bool GetOptionalRect(Rect& rect) const override {
        if (hasOptionalRect_) rect = optionalRect_;
        return hasOptionalRect_;
    }
    void SetOptionalRect(const Rect& rect) override {
        optionalRect_ = rect;
        hasOptionalRect_ = true;
    }
    ColorSpace GetColorSpace() const override { return colorSpace_; }
    void SetName(const std::string& name) override { name_ = name; }
    std::string GetName() const override { return name_; }

    // IVideoFrameMemoryAccess
    void* GetBaseAddress() const override { return traits_.nullBaseAddress ? nullptr : pixels_.get(); }
    std::uint64_t GetDataSize() const override { return layout_.dataSize; }

    // IVideoFrame2DPixelMemoryAccess: field 0 is memory lines 0, 2, 4 ..., field 1 lines 1, 3, 5 ...
    int GetBytesPerPixel() const override { return BytesPerPixelForPixelFormat(format_); }
    std::int32_t GetRowBytes() const override { return layout_.rowBytes; }
    void* GetFirstFieldBaseAddress() const override { return GetBaseAddress(); }
    // Field 1 starts one row into the block. A frame of one line has no field 1 and answers
    // nullptr, as does a frame that hides its base address, for which no offset is computed.
    void* GetSecondFieldBaseAddress() const override {
        std::uint8_t* base = static_cast<std::uint8_t*>(GetBaseAddress());
        return base && bounds_.height >= 2 ? base + layout_.rowBytes : nullptr;
    }
    std::int32_t GetFieldRowBytes() const override { return 2 * layout_.rowBytes; }
    bool FieldStartsOnSecondLine(int field) const override { return field == 1; }

    // IHardwareResidentCPUFrameConversion
    int ConvertToCPUFrame(InterfaceRef<IVideoFrame>& cpuFrame) override;
    int ConvertIntoCPUFrame(const InterfaceRef<IVideoFrame>& destination) override;

    // Makes a frame of the given traits with these pixels and attributes.
    int CloneInto(InterfaceRef<IVideoFrame>& frame, const FrameTraits& traits) const;

private:
    // Carries over what the setters can change; format, size and colour space reach the copy
    // through its constructor. A new settable attribute must be added here too, or duplicates will
    // lose it.
    void CopyAttributesTo(MemoryVideoFrame& other) const {
        other.fieldType_ = fieldType_;
        other.alphaType_ = alphaType_;
        other.attributes_ = attributes_;
        other.hasOptionalRect_ = hasOptionalRect_;
        other.optionalRect_ = optionalRect_;
        other.name_ = name_;
    }

    PixelFormat format_;
    Rect bounds_;
    PixelAspectRatio pixelAspectRatio_;
    ColorSpace colorSpace_;
    FrameTraits traits_;
    Layout layout_;
    PixelBlock pixels_;

    FieldType fieldType_ = kFieldType_Progressive;
    int alphaType_ = 1;
    ExtendedAttributes attributes_;
    // Kept apart from the rectangle itself so that a rectangle of zeros, once set, still counts as
    // set.
    bool hasOptionalRect_ = false;
    Rect optionalRect_;
    std::string name_;
};

// Returns null exactly when result is negative, so callers may test either one. The layout is
// checked before any memory is asked for.
std::shared_ptr<MemoryVideoFrame> MakeFrame(int& result, const PixelFormat& format, int width, int height,
                                            const PixelAspectRatio& pixelAspectRatio, const ColorSpace& colorSpace,
                                            const FrameTraits& traits, Fill fill) {
    Layout layout;
    result = ComputeLayout(format, width, height, traits.rowPaddingBytes, layout);
    if (result < 0) return nullptr;
    PixelBlock pixels = AllocatePixels(layout, height, fill);
    if (!pixels) {
        result = kFrameErrorOutOfMemory;
        return nullptr;
    }
    // If making the object throws, the block is still held by a PixelBlock, whose deleter returns
    // it to the pool on the way out.
    try {
        return std::make_shared<MemoryVideoFrame>(format, width, height, pixelAspectRatio, colorSpace, traits, layout,
                                                  std::move(pixels));
    } catch (const std::bad_alloc&) {
        result = kFrameErrorOutOfMemory;
        return nullptr;
    }
}

// Assigns frame only after the pixels and attributes are in place, so a failure leaves the
// caller's reference as it was.
int MemoryVideoFrame::CloneInto(InterfaceRef<IVideoFrame>& frame, const FrameTraits& traits) const {
    int result = 0;
    // Every line is copied; the row padding is the new frame's own (cleared).
    std::shared_ptr<MemoryVideoFrame> clone =
        MakeFrame(result, format_, bounds_.width, bounds_.height, pixelAspectRatio_, colorSpace_, traits,
                  Fill::kPixelsOverwritten);
    if (!clone) return result;
    // Format and height are the same, so equal row bytes mean equal data sizes and one copy moves
    // the whole block. DV frames take this branch as well: without extra row data, both sides have
    // row bytes of 0 and the compressed block is copied in one piece.
    if (clone->layout_.rowBytes == layout_.rowBytes) {
        std::memcpy(clone->pixels_.get(), pixels_.get(), static_cast<std::size_t>(layout_.dataSize));
    } else {
        // Reached when the two frames differ in row padding. With 100 packed bytes, a source row
        // of 144 and a clone row of 112, each step copies 100 bytes and moves on by each frame's
        // own row length. Widening line to size_t before multiplying keeps large offsets from
        // overflowing an int.
        for (int line = 0; line < bounds_.height; ++line) {
            std::memcpy(clone->pixels_.get() + std::size_t(line) * clone->layout_.rowBytes,
                        pixels_.get() + std::size_t(line) * layout_.rowBytes,
                        static_cast<std::size_t>(layout_.packedRowBytes));
        }
    }
    CopyAttributesTo(*clone);
    frame = InterfaceRef<IVideoFrame>::FromObject(clone);
    return 0;
}

// Keeps the remaining traits, such as row padding or a hidden base address, so a duplicate behaves
// like its original except that it can be written. A failure shows only as an empty reference,
// without its code.
InterfaceRef<IVideoFrame> MemoryVideoFrame::Duplicate() const {
    // A duplicate is the caller's to write into, whatever the original allows.
    FrameTraits traits = traits_;
    traits.readOnly = false;
    traits.nonWriteable = false;
    InterfaceRef<IVideoFrame> duplicate;
    if (CloneInto(duplicate, traits) < 0) return InterfaceRef<IVideoFrame>();
    return duplicate;
}

// Clones with default traits, which drops the hardware-resident, read-only and padding traits of
// this frame. On failure cpuFrame keeps what it referred to.
int MemoryVideoFrame::ConvertToCPUFrame(InterfaceRef<IVideoFrame>& cpuFrame) {
    InterfaceRef<IVideoFrame> copy;
    const int result = CloneInto(copy, FrameTraits());
    if (result < 0) return result;
    cpuFrame = copy;
    return 0;
}

// Copies pixels only; the destination keeps its own attributes. Every check comes before the first
// byte is written, so a mismatch leaves its pixels unchanged.
int MemoryVideoFrame::ConvertIntoCPUFrame(const InterfaceRef<IVideoFrame>& destination) {
    if (destination.empty()) return kFrameErrorMismatch;
    // The frame already holds its own pixels, and memcpy must not be given overlapping ranges.
    // Identity is compared through the IObject base, the type that object() is compared as.
    if (destination.object() == static_cast<IObject*>(this)) return 0;
    if (destination->GetPixelType() != format_) return kFrameErrorMismatch;
    const Rect bounds = destination->GetBounds();
    if (bounds.width != bounds_.width || bounds.height != bounds_.height) return kFrameErrorMismatch;
    if (destination->GetReadOnly()) return kFrameErrorMismatch;
    // Both interfaces are needed: one gives the address and total size, the other the distance
    // between rows.
    const auto memory = destination.Query<IVideoFrameMemoryAccess>();
    const auto pixels2D = destination.Query<IVideoFrame2DPixelMemoryAccess>();
    if (memory.empty() || pixels2D.empty()) return kFrameErrorMismatch;
    auto* target = static_cast<std::uint8_t*>(memory->GetBaseAddress());
    const std::int64_t targetRowBytes = pixels2D->GetRowBytes();
    // The destination's rows may be longer than this frame's but must hold a full line of pixels.
    // This also turns away negative row bytes, which the unsigned arithmetic below could not
    // represent.
    if (!target || targetRowBytes < layout_.packedRowBytes) return kFrameErrorMismatch;
    // The last line needs only its pixels, not the padding after them. For 3 lines of 100 bytes in
    // 112-byte rows that is 2 * 112 + 100 = 324 bytes, not 336.
    const std::uint64_t needed =
        std::uint64_t(targetRowBytes) * std::uint64_t(bounds_.height - 1) + std::uint64_t(layout_.packedRowBytes);
    if (memory->GetDataSize() < needed) return kFrameErrorMismatch;
    for (int line = 0; line < bounds_.height; ++line) {
        // Only the packed bytes are written, so the destination's row padding keeps its contents.
        std::memcpy(target + std::size_t(line) * std::size_t(targetRowBytes),
                    pixels_.get() + std::size_t(line) * layout_.rowBytes,
                    static_cast<std::size_t>(layout_.packedRowBytes));
    }
    return 0;
}

}  // namespace

int CreateVideoFrame(InterfaceRef<IVideoFrame>& frame, PixelFormat format, int width, int height,
                     PixelAspectRatio pixelAspectRatio, const ColorSpace& colorSpace, bool /*reserved1*/,
                     bool /*reserved2*/) {
    return CreateVideoFrameWithTraits(frame, format, width, height, pixelAspectRatio, colorSpace, FrameTraits());
}

namespace {

int CreateFrame(InterfaceRef<IVideoFrame>& frame, PixelFormat format, int width, int height,
                PixelAspectRatio pixelAspectRatio, const ColorSpace& colorSpace, const FrameTraits& traits, Fill fill) {
    int result = 0;
    std::shared_ptr<MemoryVideoFrame> created;
    // Compressed pixels cannot be addressed by line.
    FrameTraits frameTraits = traits;
    // Overrides the caller's choice in a local copy of the traits. The frame stores that copy, so
    // Duplicate, which starts from the stored traits, withholds the interface as well.
    if (IsDVPixelFormat(format)) frameTraits.offers2DPixelMemoryAccess = false;
    try {
        created = MakeFrame(result, format, width, height, pixelAspectRatio, colorSpace, frameTraits, fill);
    } catch (const std::bad_alloc&) {  // copying the colour space
        return kFrameErrorOutOfMemory;
    }
    // The code set by MakeFrame is passed on, and the caller's frame reference has not been
    // touched at this point.
    if (!created) return result;
    frame = InterfaceRef<IVideoFrame>::FromObject(created);
    return 0;
}

}  // namespace

int CreateVideoFrameWithTraits(InterfaceRef<IVideoFrame>& frame, PixelFormat format, int width, int height,
                               PixelAspectRatio pixelAspectRatio, const ColorSpace& colorSpace,
                               const FrameTraits& traits) {
    return CreateFrame(frame, format, width, height, pixelAspectRatio, colorSpace, traits, Fill::kZeroed);
}

// A DV frame made here is cleared all the same, because AllocatePixels leaves pixels uncleared
// only in frames that have rows.
int CreateVideoFrameForOverwrite(InterfaceRef<IVideoFrame>& frame, PixelFormat format, int width, int height,
                                 PixelAspectRatio pixelAspectRatio, const ColorSpace& colorSpace) {
    return CreateFrame(frame, format, width, height, pixelAspectRatio, colorSpace, FrameTraits(),
                       Fill::kPixelsOverwritten);
}

}  // namespace VF

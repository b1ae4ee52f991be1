// SPDX-License-Identifier: BSD-3-Clause
#include "scripting/FrameBand.h"

#include <memory>

#include "frames/FrameMemory.h"
#include "renderer.h"

namespace CSC {
namespace Scripting {

namespace {

using VF::VideoFrameManipulators::Frame;

// Shows some of a frame's rows as a frame of their own without copying pixels. FrameBand checks
// the requested rows and the memory, works out which memory line comes first and wraps it in a
// BandFrame. The view copies the frame's attributes when it is made and answers for three
// interfaces from the one object, while its addresses point into the original frame's pixels. It
// keeps a reference to that frame, because those addresses are valid only while the frame lives.
class BandFrame final : public zel::IObject,
                        public zel::IVideoFrame,
                        public zel::IVideoFrameMemoryAccess,
                        public zel::IVideoFrame2DPixelMemoryAccess {
public:
    // The frame must have the 2-D interface, since the query for bytes per pixel is used directly;
    // FrameBand gets here only after MemoryOf2D has succeeded.
    BandFrame(const Frame& frame, std::uint8_t* base, int rowBytes, int rows)
        : frame_(frame),
          format_(frame->GetPixelType()),
          bounds_(0, 0, frame->GetBounds().width, rows),
          aspect_(frame->GetPixelAspectRatio()),
          colorSpace_(frame->GetColorSpace()),
          fieldType_(frame->GetFieldType()),
          alphaType_(frame->GetAlphaType()),
          hasAlpha_(frame->GetHasAlpha()),
          attributes_(frame->GetExtendedAttributes()),
          bytesPerPixel_(frame.Query<zel::IVideoFrame2DPixelMemoryAccess>()->GetBytesPerPixel()),
          base_(base),
          rowBytes_(rowBytes) {}

    // Each interface is a separate base at its own address in the object, so the cast must come
    // before the pointer becomes void*; returning plain this would give callers the wrong base.
    void* QueryInterface(const zel::Guid& id) override {
        if (id == zel::IVideoFrame::kInterfaceId) return static_cast<zel::IVideoFrame*>(this);
        if (id == zel::IVideoFrameMemoryAccess::kInterfaceId) return static_cast<zel::IVideoFrameMemoryAccess*>(this);
        if (id == zel::IVideoFrame2DPixelMemoryAccess::kInterfaceId)
            return static_cast<zel::IVideoFrame2DPixelMemoryAccess*>(this);
        return nullptr;
    }

    // IVideoFrame: the frame's attributes; what is set stays with the view.
    zel::Rect GetBounds() const override { return bounds_; }
    zel::PixelAspectRatio GetPixelAspectRatio() const override { return aspect_; }
    zel::PixelFormat GetPixelType() const override { return format_; }
    bool GetReadOnly() const override { return true; }
    zel::FieldType GetFieldType() const override { return fieldType_; }
    void SetFieldType(zel::FieldType fieldType) override { fieldType_ = fieldType; }
    int GetAlphaType() const override { return alphaType_; }
    void SetAlphaType(int alphaType) override { alphaType_ = alphaType; }
    bool GetHasAlpha() const override { return hasAlpha_; }
    zel::ExtendedAttributes GetExtendedAttributes() const override { return attributes_; }
    void SetExtendedAttributes(const zel::ExtendedAttributes& attributes) override { attributes_ = attributes; }
    zel::InterfaceRef<zel::IVideoFrame> Duplicate() const override { return {}; }
    bool GetOptionalRect(zel::Rect&) const override { return false; }
    void SetOptionalRect(const zel::Rect&) override {}
    zel::ColorSpace GetColorSpace() const override { return colorSpace_; }
    void SetName(const std::string& name) override { name_ = name; }
    std::string GetName() const override { return name_; }

    // IVideoFrameMemoryAccess
    void* GetBaseAddress() const override { return base_; }
    // Both factors are widened before the multiplication, so the product is not limited to int.
    // Whole lines are counted: 4 rows of 30720 bytes give 122880.
    std::uint64_t GetDataSize() const override { return std::uint64_t(rowBytes_) * std::uint64_t(bounds_.height); }

    // IVideoFrame2DPixelMemoryAccess
    int GetBytesPerPixel() const override { return bytesPerPixel_; }
    std::int32_t GetRowBytes() const override { return rowBytes_; }
    void* GetFirstFieldBaseAddress() const override { return base_; }
    // Fields are counted from the band's own first memory line, not the frame's. A band of one row
    // has no second field, hence null instead of an address past the band.
    void* GetSecondFieldBaseAddress() const override { return bounds_.height >= 2 ? base_ + rowBytes_ : nullptr; }
    // The two fields alternate line by line, so the next line of the same field is two rows on.
    std::int32_t GetFieldRowBytes() const override { return 2 * rowBytes_; }
    bool FieldStartsOnSecondLine(int field) const override { return field == 1; }

private:
    Frame frame_;  // whose memory this is
    zel::PixelFormat format_;
    // Begins at 0, 0 with the frame's width and the band's height, so readers number rows from the
    // start of the band.
    zel::Rect bounds_;
    zel::PixelAspectRatio aspect_;
    zel::ColorSpace colorSpace_;
    zel::FieldType fieldType_;
    int alphaType_;
    bool hasAlpha_;
    zel::ExtendedAttributes attributes_;
    int bytesPerPixel_;
    std::uint8_t* base_;
    int rowBytes_;
    std::string name_;
};

}  // namespace

Frame FrameBand(const Frame& frame, int top, int rows) {
    VF::FrameMemory memory;
    if (frame.empty() || !VF::MemoryOf2D(frame, memory) || !memory.base || !memory.FieldsAddressable()) return {};
    const zel::Rect bounds = frame->GetBounds();
    // Written as a subtraction because top + rows could overflow; rows is known to be positive by
    // then. With a height of 1080 and 4 rows the last top accepted is 1076. RowsFit covers the
    // whole frame, so a band within these limits also lies inside the memory.
    if (top < 0 || rows <= 0 || top > bounds.height - rows ||
        !VF::RowsFit(frame->GetPixelType(), bounds.width, bounds.height, memory))
        return {};
    // The band's first memory line: its bottom picture row where the format stores rows bottom up.
    const bool bottomRowFirst = IR_IsOriginBottomLeft(IR_ZELPixelFormatToIRPixelFormat(frame->GetPixelType()));
    const int firstLine = bottomRowFirst ? bounds.height - top - rows : top;
    return zel::InterfaceRef<zel::IVideoFrame>::FromObject(
        std::make_shared<BandFrame>(frame, memory.Line(firstLine), memory.rowBytes, rows));
}

}  // namespace Scripting
}  // namespace CSC

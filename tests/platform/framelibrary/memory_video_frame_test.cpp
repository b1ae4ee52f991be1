// SPDX-License-Identifier: BSD-3-Clause
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "framelibrary.h"

namespace {

using namespace zel;
using Frame = InterfaceRef<IVideoFrame>;

// Exercises video frames held in memory, from creation to copying: which sizes and formats are
// refused and with which code, how rows are laid out, which interfaces a frame answers, and how
// duplicates and CPU conversions relate to their source. Most frames come from MakeFrame, where a
// FrameTraits value picks the interfaces and the row padding. Fill then writes a pattern over the
// pixels and SamePixels compares two frames line by line, so frames of different row padding can
// be matched. SetAttributes and ExpectAttributes do the same for the metadata and have to be
// changed together.
const ColorSpace kRec709 = ColorSpace::Model("BT.709");

// A failed creation is recorded but does not stop the test, because ASSERT needs a function
// returning void. The caller then holds an empty reference, so one that cannot go on without the
// frame has to check empty() itself.
Frame MakeFrame(PixelFormat format, int width, int height, const VF::FrameTraits& traits = VF::FrameTraits()) {
    Frame frame;
    EXPECT_EQ(VF::CreateVideoFrameWithTraits(frame, format, width, height, PixelAspectRatio(), kRec709, traits), 0);
    return frame;
}

// The frame must offer memory access, since otherwise the query is empty and using it throws
// NullPtrException. The pointer is null for a frame made with nullBaseAddress. It is used after
// the temporary interface reference is gone, so the caller must keep the frame alive.
std::uint8_t* Base(const Frame& frame) {
    return static_cast<std::uint8_t*>(frame.Query<IVideoFrameMemoryAccess>()->GetBaseAddress());
}

// Fills every addressable byte with a pattern that depends on line and column.
void Fill(const Frame& frame, std::uint8_t seed) {
    auto pixels = frame.Query<IVideoFrame2DPixelMemoryAccess>();
    const Rect bounds = frame->GetBounds();
    // These are the bytes the pixels take, while GetRowBytes below is the distance from one line
    // to the next; the padding between the two stays unwritten.
    const auto rowBytes = UncompressedPixelFormatRowBytes(frame->GetPixelType(), bounds.width);
    for (int line = 0; line < bounds.height; ++line) {
        for (std::int64_t i = 0; i < rowBytes; ++i) {
            Base(frame)[line * std::int64_t(pixels->GetRowBytes()) + i] = std::uint8_t(seed + line * 31 + i);
        }
    }
}

// Each frame is stepped by its own row bytes and only pixel bytes are compared, so padding may
// differ in width and content. Size and format are read from the first frame alone: the second
// must have the same format and at least the same size, or the comparison reads the wrong bytes.
bool SamePixels(const Frame& a, const Frame& b) {
    const Rect bounds = a->GetBounds();
    const auto rowBytes = UncompressedPixelFormatRowBytes(a->GetPixelType(), bounds.width);
    const std::int64_t ra = a.Query<IVideoFrame2DPixelMemoryAccess>()->GetRowBytes();
    const std::int64_t rb = b.Query<IVideoFrame2DPixelMemoryAccess>()->GetRowBytes();
    for (int line = 0; line < bounds.height; ++line) {
        if (std::memcmp(Base(a) + line * ra, Base(b) + line * rb, std::size_t(rowBytes)) != 0) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
struct RejectCase {
    const char* what;
    PixelFormat format;
    int width, height;
    int code;
};

TEST(CreateVideoFrame, RejectsBadSizesWithoutThrowing) {
    // The large sizes separate two kinds of failure. A row of 1 << 30 pixels of 4 bytes is
    // 4294967296 bytes, which no 32-bit row size can hold, so the size itself is bad. A row of 1
    // << 20 pixels of 16 bytes is 16777216 bytes and fits, but 1 << 16 such rows come to 2^40
    // bytes, so the answer is out of memory.
    const RejectCase cases[] = {
        {"zero width", kPixelFormat_BGRA_4444_8u, 0, 10, VF::kFrameErrorBadSize},
        {"zero height", kPixelFormat_BGRA_4444_8u, 10, 0, VF::kFrameErrorBadSize},
        {"negative width", kPixelFormat_BGRA_4444_8u, -1, 10, VF::kFrameErrorBadSize},
        {"negative height", kPixelFormat_BGRA_4444_8u, 10, INT_MIN, VF::kFrameErrorBadSize},
        {"row beyond 32-bit row bytes", kPixelFormat_BGRA_4444_8u, 1 << 30, 1 << 30, VF::kFrameErrorBadSize},
        {"widest float row", kPixelFormat_BGRA_4444_32f, INT_MAX, 1, VF::kFrameErrorBadSize},
        {"a terabyte", kPixelFormat_BGRA_4444_32f, 1 << 20, 1 << 16, VF::kFrameErrorOutOfMemory},
        {"tall", kPixelFormat_BGRA_4444_8u, 16, INT_MAX, VF::kFrameErrorOutOfMemory},
        {"DV of no size", kPixelFormat_NTSCDV25, 0, 480, VF::kFrameErrorBadSize},
        {"Any", kPixelFormat_Any, 16, 16, VF::kFrameErrorUnsupportedFormat},
        {"invalid", {0, kPixelFormatProperties_Invalid}, 16, 16, VF::kFrameErrorUnsupportedFormat},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Frame frame;
        // Starts as the success value, so a call that throws before assigning it also fails the
        // comparison with the expected code.
        int result = 0;
        EXPECT_NO_THROW(result = VF::CreateVideoFrame(frame, c.format, c.width, c.height, PixelAspectRatio(), kRec709,
                                                      false, false));
        EXPECT_EQ(result, c.code);
        EXPECT_TRUE(frame.empty());
    }
    // A failed call leaves a frame already held alone.
    Frame kept = MakeFrame(kPixelFormat_BGRA_4444_8u, 2, 2);
    EXPECT_LT(VF::CreateVideoFrame(kept, kPixelFormat_BGRA_4444_8u, 0, 2, PixelAspectRatio(), kRec709, false, false),
              0);
    EXPECT_FALSE(kept.empty());

    // Negative padding would make a row shorter than its pixels: 8 pixels of 4 bytes need 32
    // bytes, and -16 would leave 16.
    VF::FrameTraits negativePadding;
    negativePadding.rowPaddingBytes = -16;
    Frame frame;
    EXPECT_EQ(VF::CreateVideoFrameWithTraits(frame, kPixelFormat_BGRA_4444_8u, 8, 8, PixelAspectRatio(), kRec709,
                                             negativePadding),
              VF::kFrameErrorBadSize);
}

struct LayoutCase {
    PixelFormat format;
    int width, height;
    // Is 0 for V210, which packs pixels in groups, so that a single pixel has no whole number of
    // bytes.
    int bytesPerPixel;
    // The expected distance between lines in memory, with the rounding included.
    std::int32_t rowBytes;
};

TEST(CreateVideoFrame, LayoutIsAlignedZeroFilledAndBottomUp) {
    // The odd UYVY width takes room for one more pixel because two neighbours share their chroma
    // samples. V210 rows grow by 128 bytes for every 48 pixels begun, so 50 pixels need 256.
    const LayoutCase cases[] = {
        {kPixelFormat_BGRA_4444_8u, 1920, 1080, 4, 7680},
        {kPixelFormat_BGRA_4444_8u, 3, 5, 4, 16},   // 12 bytes rounded up to 16
        {kPixelFormat_ARGB_4444_15u, 5, 3, 8, 48},  // 40 -> 48
        {kPixelFormat_VUYA_4444_32f_709, 1, 1, 16, 16},
        {kPixelFormat_BGRX_4444_8u, 17, 2, 4, 80},   // 68 -> 80
        {kPixelFormat_UYVY_422_8u, 7, 4, 2, 16},     // 8 pixels x 2
        {kPixelFormat_RGB_444_10u, 5, 3, 4, 32},     // 20 -> 32
        {kPixelFormat_V210_422_10u, 50, 3, 0, 256},  // two groups of 48 pixels
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.format.code) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
        Frame frame;
        ASSERT_EQ(
            VF::CreateVideoFrame(frame, c.format, c.width, c.height, PixelAspectRatio(10, 11), kRec709, false, false),
            0);
        EXPECT_EQ(frame->GetBounds(), Rect(0, 0, c.width, c.height));
        EXPECT_EQ(frame->GetPixelType(), c.format);
        EXPECT_EQ(frame->GetPixelAspectRatio(), PixelAspectRatio(10, 11));
        EXPECT_EQ(frame->GetColorSpace().ToGuid(), kRec709.ToGuid());
        EXPECT_FALSE(frame->GetReadOnly());
        EXPECT_EQ(frame->GetFieldType(), kFieldType_Progressive);
        EXPECT_EQ(frame->GetAlphaType(), 1);

        auto memory = frame.Query<IVideoFrameMemoryAccess>();
        auto pixels = frame.Query<IVideoFrame2DPixelMemoryAccess>();
        ASSERT_FALSE(memory.empty());
        ASSERT_FALSE(pixels.empty());
        // The queried interface belongs to the frame object itself and is not a separate helper,
        // so both references must report the same identity.
        EXPECT_TRUE(frame.SameObject(memory));
        EXPECT_EQ(pixels->GetBytesPerPixel(), c.bytesPerPixel);
        EXPECT_EQ(pixels->GetRowBytes(), c.rowBytes);
        EXPECT_EQ(pixels->GetRowBytes() % 16, 0);
        EXPECT_GE(pixels->GetRowBytes(), UncompressedPixelFormatRowBytes(c.format, c.width));
        // The last line takes a full row too: 5 lines of 16 bytes are 80 bytes, although the final
        // 4 hold no pixel.
        EXPECT_EQ(memory->GetDataSize(), std::uint64_t(c.rowBytes) * std::uint64_t(c.height));

        auto* base = static_cast<const std::uint8_t*>(memory->GetBaseAddress());
        // This stops the test on null, because the loop below reads through the pointer.
        ASSERT_NE(base, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(base) % 16, 0u);
        // The loop runs over the whole data size, so row padding must be zero as well. One flag
        // gathers the result, as the 1920x1080 case alone has 8294400 bytes and could otherwise
        // report a failure for each.
        bool zero = true;
        for (std::uint64_t i = 0; i < memory->GetDataSize(); ++i) zero = zero && base[i] == 0;
        EXPECT_TRUE(zero);

        // Field 0 is memory lines 0, 2, 4 ...; field 1 lines 1, 3, 5 ...
        EXPECT_EQ(pixels->GetFirstFieldBaseAddress(), base);
        // The 1x1 case has no second line, so its second field has no address; in the other cases
        // the field begins one row into the memory.
        EXPECT_EQ(pixels->GetSecondFieldBaseAddress(), c.height >= 2 ? base + c.rowBytes : nullptr);
        // A field skips the other field's lines, so its rows lie twice as far apart: 32 bytes in a
        // frame with rows of 16.
        EXPECT_EQ(pixels->GetFieldRowBytes(), 2 * c.rowBytes);
        EXPECT_FALSE(pixels->FieldStartsOnSecondLine(0));
        EXPECT_TRUE(pixels->FieldStartsOnSecondLine(1));
    }
}

TEST(CreateVideoFrame, DVFramesHoldOneCompressedFrameWithoutLines) {
    const struct {
        PixelFormat format;
        int width, height;
        // The size of one compressed frame follows from the format and not from width times height
        // times a pixel size: at 720x480, NTSCDV50 holds 240000 bytes and NTSCDV25 half of that.
        std::uint64_t bytes;
    } cases[] = {
        {kPixelFormat_NTSCDV25, 720, 480, 120000},           {kPixelFormat_PALDV25, 720, 576, 144000},
        {kPixelFormat_NTSCDV50, 720, 480, 240000},           {kPixelFormat_PALDV50, 720, 576, 288000},
        {kPixelFormat_NTSC_DV100_720p, 960, 720, 240000},    {kPixelFormat_PAL_DV100_720p, 960, 720, 288000},
        {kPixelFormat_NTSC_DV100_1080i, 1280, 1080, 480000}, {kPixelFormat_PAL_DV100_1080i, 1440, 1080, 576000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format.code);
        const Frame frame = MakeFrame(c.format, c.width, c.height);
        ASSERT_FALSE(frame.empty());
        EXPECT_EQ(frame->GetBounds(), Rect(0, 0, c.width, c.height));
        EXPECT_EQ(frame->GetPixelType(), c.format);
        EXPECT_FALSE(frame->GetHasAlpha());
        const auto memory = frame.Query<IVideoFrameMemoryAccess>();
        ASSERT_FALSE(memory.empty());
        EXPECT_EQ(memory->GetDataSize(), c.bytes);
        EXPECT_NE(memory->GetBaseAddress(), nullptr);
        EXPECT_TRUE(frame.Query<IVideoFrame2DPixelMemoryAccess>().empty());
        // Whatever the traits ask for, compressed data has no lines.
        EXPECT_TRUE(MakeFrame(c.format, c.width, c.height).Query<IVideoFrame2DPixelMemoryAccess>().empty());
        // A duplicate holds the same bytes.
        static_cast<std::uint8_t*>(memory->GetBaseAddress())[c.bytes - 1] = 0x5A;
        const Frame duplicate = frame->Duplicate();
        ASSERT_FALSE(duplicate.empty());
        const auto copy = duplicate.Query<IVideoFrameMemoryAccess>();
        EXPECT_EQ(copy->GetDataSize(), c.bytes);
        // The mark was put in the last byte, so a copy that stopped short of the full compressed
        // size would lose it.
        EXPECT_EQ(static_cast<const std::uint8_t*>(copy->GetBaseAddress())[c.bytes - 1], 0x5A);
    }
}

// CreateVideoFrame takes no traits, so this pins down what a frame offers by default: both memory
// interfaces are answered, the three special ones are not, and BGRA reports alpha.
TEST(CreateVideoFrame, PlainFramesAnswerOnlyTheMemoryInterfaces) {
    Frame frame;
    ASSERT_EQ(VF::CreateVideoFrame(frame, kPixelFormat_BGRA_4444_8u, 4, 4, PixelAspectRatio(), kRec709, false, false),
              0);
    EXPECT_FALSE(frame.Query<IVideoFrame>().empty());
    EXPECT_FALSE(frame.Query<IVideoFrameMemoryAccess>().empty());
    EXPECT_FALSE(frame.Query<IVideoFrame2DPixelMemoryAccess>().empty());
    EXPECT_TRUE(frame.Query<IHardwareResidentCPUFrameConversion>().empty());
    EXPECT_TRUE(frame.Query<INonWriteableVideoFrame>().empty());
    EXPECT_TRUE(frame.Query<ISelfDuplicatingVideoFrame>().empty());
    EXPECT_TRUE(frame->GetHasAlpha());
}

// Alpha needs both the format and the traits to agree. BGRX has a fourth byte per pixel but no
// alpha component, and BGRA loses its alpha when the trait is switched off.
TEST(CreateVideoFrame, HasAlphaNeedsAnAlphaComponent) {
    EXPECT_TRUE(MakeFrame(kPixelFormat_VUYA_4444_8u, 2, 2)->GetHasAlpha());
    EXPECT_FALSE(MakeFrame(kPixelFormat_BGRX_4444_8u, 2, 2)->GetHasAlpha());
    EXPECT_FALSE(MakeFrame(kPixelFormat_UYVY_422_8u, 2, 2)->GetHasAlpha());
    EXPECT_FALSE(MakeFrame(kPixelFormat_RGB_444_10u, 2, 2)->GetHasAlpha());
    VF::FrameTraits noAlpha;
    noAlpha.hasAlpha = false;
    EXPECT_FALSE(MakeFrame(kPixelFormat_BGRA_4444_8u, 2, 2, noAlpha)->GetHasAlpha());
}

// ---------------------------------------------------------------------------------------------
struct TraitsCase {
    const char* what;
    VF::FrameTraits traits;
    // The expected answers, in the order the loop checks them. Traits() takes its arguments in
    // another order, with readOnly third and hardware last, so a row's two lists of flags do not
    // line up column by column.
    bool memory, pixels2D, hardware, nonWriteable, selfDuplicating, readOnly;
};

// Six neighbouring bools compile in any order, so a swapped pair goes unnoticed by the compiler.
// Traits not listed here, such as hasAlpha, nullBaseAddress and rowPaddingBytes, keep their
// defaults, and callers set them on the result.
VF::FrameTraits Traits(bool memory, bool pixels2D, bool readOnly, bool nonWriteable, bool selfDuplicating,
                       bool hardware) {
    VF::FrameTraits t;
    t.offersMemoryAccess = memory;
    t.offers2DPixelMemoryAccess = pixels2D;
    t.readOnly = readOnly;
    t.nonWriteable = nonWriteable;
    t.selfDuplicating = selfDuplicating;
    t.hardwareResident = hardware;
    return t;
}

// Each row is checked against all five optional interfaces, so a trait that also switched on
// another interface would show. Memory access without the 2-D interface is a valid mix: the frame
// then hands out its bytes without describing its lines.
TEST(FrameTraits, InterfacesFollowTheTraits) {
    const TraitsCase cases[] = {
        {"no memory access", Traits(false, false, false, false, false, false), false, false, false, false, false,
         false},
        {"memory access without 2-D", Traits(true, false, false, false, false, false), true, false, false, false, false,
         false},
        {"read-only, non-writeable", Traits(true, true, true, true, false, false), true, true, false, true, false,
         true},
        {"read-only, self-duplicating", Traits(true, true, true, false, true, false), true, true, false, false, true,
         true},
        {"hardware-resident", Traits(false, false, false, false, false, true), false, false, true, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Frame frame = MakeFrame(kPixelFormat_BGRA_4444_32f, 8, 4, c.traits);
        ASSERT_FALSE(frame.empty());
        EXPECT_EQ(!frame.Query<IVideoFrameMemoryAccess>().empty(), c.memory);
        EXPECT_EQ(!frame.Query<IVideoFrame2DPixelMemoryAccess>().empty(), c.pixels2D);
        EXPECT_EQ(!frame.Query<IHardwareResidentCPUFrameConversion>().empty(), c.hardware);
        EXPECT_EQ(!frame.Query<INonWriteableVideoFrame>().empty(), c.nonWriteable);
        EXPECT_EQ(!frame.Query<ISelfDuplicatingVideoFrame>().empty(), c.selfDuplicating);
        EXPECT_EQ(frame->GetReadOnly(), c.readOnly);
        // Using an interface the frame does not offer throws, as an empty reference does.
        if (!c.memory) {
            EXPECT_THROW(frame.Query<IVideoFrameMemoryAccess>()->GetBaseAddress(), NullPtrException);
        }
    }
}

TEST(FrameTraits, NullBaseAddressAndRowPadding) {
    VF::FrameTraits nullBase;
    nullBase.nullBaseAddress = true;
    const Frame frame = MakeFrame(kPixelFormat_BGRA_4444_8u, 4, 4, nullBase);
    EXPECT_EQ(frame.Query<IVideoFrameMemoryAccess>()->GetBaseAddress(), nullptr);
    EXPECT_EQ(frame.Query<IVideoFrame2DPixelMemoryAccess>()->GetFirstFieldBaseAddress(), nullptr);
    // The frame has four lines, so a second field exists; its address must still be null, not null
    // plus a row of 16 bytes.
    EXPECT_EQ(frame.Query<IVideoFrame2DPixelMemoryAccess>()->GetSecondFieldBaseAddress(), nullptr);

    VF::FrameTraits padded;
    // Padding is added after the rounding: 3 pixels take 12 bytes, rounded up to 16, and 20 more
    // make 36. Such a row is no longer a multiple of 16, so code reading frames cannot count on
    // aligned lines.
    padded.rowPaddingBytes = 20;
    const Frame paddedFrame = MakeFrame(kPixelFormat_BGRA_4444_8u, 3, 4, padded);
    EXPECT_EQ(paddedFrame.Query<IVideoFrame2DPixelMemoryAccess>()->GetRowBytes(), 16 + 20);
    EXPECT_EQ(paddedFrame.Query<IVideoFrameMemoryAccess>()->GetDataSize(), 36u * 4u);
}

// ---------------------------------------------------------------------------------------------
void SetAttributes(const Frame& frame) {
    // A new frame reports progressive fields and alpha type 1, so the values set below differ from
    // those defaults and can reach another frame only by being copied.
    frame->SetName("clip 7");
    frame->SetFieldType(kFieldType_LowerFirst);
    frame->SetAlphaType(2);
    frame->SetExtendedAttributes({{"timecode", "01:00:00:00"}});
    frame->SetOptionalRect(Rect(1, 2, 3, 4));
}

// Expects exactly the values SetAttributes stores; a change to one function needs the same change
// in the other.
void ExpectAttributes(const Frame& frame) {
    EXPECT_EQ(frame->GetName(), "clip 7");
    EXPECT_EQ(frame->GetFieldType(), kFieldType_LowerFirst);
    EXPECT_EQ(frame->GetAlphaType(), 2);
    // The extra parentheses keep the macro from taking the comma inside the braces as the end of
    // its argument.
    EXPECT_EQ(frame->GetExtendedAttributes(), (ExtendedAttributes{{"timecode", "01:00:00:00"}}));
    Rect rect;
    // The return value tells whether a rectangle was set, and the argument receives it.
    EXPECT_TRUE(frame->GetOptionalRect(rect));
    EXPECT_EQ(rect, Rect(1, 2, 3, 4));
}

TEST(Duplicate, CopiesPixelsAndAttributesIndependently) {
    VF::FrameTraits padded;
    padded.rowPaddingBytes = 32;
    const Frame original = MakeFrame(kPixelFormat_VUYA_4444_8u_709, 5, 6, padded);
    Fill(original, 3);
    SetAttributes(original);

    const Frame copy = original->Duplicate();
    ASSERT_FALSE(copy.empty());
    // A different object could still share the original's pixels, so the base addresses are
    // compared as well.
    EXPECT_FALSE(copy.SameObject(original));
    EXPECT_NE(Base(copy), Base(original));
    EXPECT_EQ(copy->GetPixelType(), original->GetPixelType());
    EXPECT_EQ(copy->GetBounds(), original->GetBounds());
    EXPECT_EQ(copy->GetColorSpace().ToGuid(), original->GetColorSpace().ToGuid());
    // The duplicate keeps the padded layout: 5 pixels of 4 bytes are 20 bytes, rounded up to 32,
    // and the padding of 32 makes 64.
    EXPECT_EQ(copy.Query<IVideoFrame2DPixelMemoryAccess>()->GetRowBytes(), 16 * 2 + 32);
    ExpectAttributes(copy);
    EXPECT_TRUE(SamePixels(copy, original));

    // Writing either one leaves the other as it was.
    Base(original)[0] ^= 0xFF;
    EXPECT_FALSE(SamePixels(copy, original));
    // Applying the same XOR twice restores the byte, so the next mismatch can come only from the
    // write to the copy.
    Base(original)[0] ^= 0xFF;
    Base(copy)[7] ^= 0x0F;
    EXPECT_FALSE(SamePixels(copy, original));
    copy->SetName("other");
    EXPECT_EQ(original->GetName(), "clip 7");
}

// A duplicate is meant to be written, so the read-only and non-writeable traits are dropped, while
// those that make up the frame's kind are carried over: self-duplication stays, and a frame
// without memory access yields another without it.
TEST(Duplicate, OfAReadOnlyFrameIsWriteableAndOfTheSameKind) {
    const Frame original = MakeFrame(kPixelFormat_BGRA_4444_8u, 4, 4, Traits(true, true, true, true, true, false));
    const Frame copy = original->Duplicate();
    ASSERT_FALSE(copy.empty());
    EXPECT_FALSE(copy->GetReadOnly());
    EXPECT_TRUE(copy.Query<INonWriteableVideoFrame>().empty());
    EXPECT_FALSE(copy.Query<ISelfDuplicatingVideoFrame>().empty());

    const Frame noAccess = MakeFrame(kPixelFormat_BGRA_4444_8u, 4, 4, Traits(false, false, false, false, false, false));
    EXPECT_TRUE(noAccess->Duplicate().Query<IVideoFrameMemoryAccess>().empty());
}

TEST(Duplicate, OutlivesTheOriginal) {
    Frame copy;
    {
        const Frame original = MakeFrame(kPixelFormat_BGRA_4444_8u, 4, 4);
        Fill(original, 9);
        copy = original->Duplicate();
    }
    EXPECT_EQ(Base(copy)[1], std::uint8_t(9 + 1));
}

// ---------------------------------------------------------------------------------------------
class HardwareFrame : public ::testing::Test {
protected:
    // A fatal failure here keeps GoogleTest from running the test body, so the tests use hardware_
    // and conversion_ without checking them again.
    void SetUp() override {
        // Both memory interfaces are withheld, so the pixels of this frame can be reached only
        // through its conversion interface.
        VF::FrameTraits traits = Traits(false, false, false, false, false, true);
        traits.rowPaddingBytes = 48;  // a layout unlike the CPU frames'
        hardware_ = MakeFrame(kPixelFormat_BGRA_4444_15u, 6, 5, traits);
        ASSERT_FALSE(hardware_.empty());
        conversion_ = hardware_.Query<IHardwareResidentCPUFrameConversion>();
        ASSERT_FALSE(conversion_.empty());
        SetAttributes(hardware_);

        // A CPU frame of the same format and size, holding a pattern the conversion must replace.
        reference_ = MakeFrame(kPixelFormat_BGRA_4444_15u, 6, 5);
        Fill(reference_, 40);
    }

    // Base, Fill and SamePixels cannot be used on this frame, as they need the memory interfaces
    // it does not offer.
    Frame hardware_;
    InterfaceRef<IHardwareResidentCPUFrameConversion> conversion_;
    // Has the format and size of hardware_ but rows of 48 bytes instead of 96, which makes it a
    // valid destination with a different layout.
    Frame reference_;
};

TEST_F(HardwareFrame, ConvertToCPUFrameGivesAPlainCopy) {
    Frame cpu;
    // The destination starts empty because this call makes the frame itself; ConvertIntoCPUFrame
    // instead needs one that already matches.
    ASSERT_EQ(conversion_->ConvertToCPUFrame(cpu), 0);
    ASSERT_FALSE(cpu.empty());
    EXPECT_FALSE(cpu.SameObject(hardware_));
    EXPECT_TRUE(cpu.Query<IHardwareResidentCPUFrameConversion>().empty());
    EXPECT_FALSE(cpu.Query<IVideoFrameMemoryAccess>().empty());
    EXPECT_FALSE(cpu.Query<IVideoFrame2DPixelMemoryAccess>().empty());
    EXPECT_EQ(cpu->GetPixelType(), kPixelFormat_BGRA_4444_15u);
    EXPECT_EQ(cpu->GetBounds(), Rect(0, 0, 6, 5));
    // 6 pixels of 8 bytes fill 48 bytes exactly. The source's 48 bytes of padding are not taken
    // over, unlike in a duplicate.
    EXPECT_EQ(cpu.Query<IVideoFrame2DPixelMemoryAccess>()->GetRowBytes(), 48);
    ExpectAttributes(cpu);
    // The hardware frame starts zero-filled, so its CPU copy does too.
    for (std::uint64_t i = 0; i < cpu.Query<IVideoFrameMemoryAccess>()->GetDataSize(); ++i) {
        // Stops at the first byte that is not zero and prints its offset.
        ASSERT_EQ(Base(cpu)[i], 0) << i;
    }
}

TEST_F(HardwareFrame, ConvertIntoCPUFrameCopiesIntoAMatchingFrame) {
    // The hardware frame is zero-filled, so converting it into the patterned frame clears it.
    ASSERT_EQ(conversion_->ConvertIntoCPUFrame(reference_), 0);
    const Frame zero = MakeFrame(kPixelFormat_BGRA_4444_15u, 6, 5);
    EXPECT_TRUE(SamePixels(reference_, zero));

    // A duplicate of a hardware frame is a hardware frame.
    const Frame duplicate = hardware_->Duplicate();
    EXPECT_FALSE(duplicate.Query<IHardwareResidentCPUFrameConversion>().empty());
}

TEST_F(HardwareFrame, ConvertIntoCPUFrameRejectsFramesThatDoNotMatch) {
    const Frame wrongFormat = MakeFrame(kPixelFormat_BGRA_4444_8u, 6, 5);
    const Frame wrongSize = MakeFrame(kPixelFormat_BGRA_4444_15u, 6, 4);
    const Frame readOnly = MakeFrame(kPixelFormat_BGRA_4444_15u, 6, 5, Traits(true, true, true, false, false, false));
    const Frame noMemory =
        MakeFrame(kPixelFormat_BGRA_4444_15u, 6, 5, Traits(false, false, false, false, false, false));
    VF::FrameTraits nullBase;
    nullBase.nullBaseAddress = true;
    const Frame nullBaseFrame = MakeFrame(kPixelFormat_BGRA_4444_15u, 6, 5, nullBase);
    // Each destination departs from a valid one in a single respect: format, height, read-only
    // state, missing memory access or a null base address. A conversion that succeeds therefore
    // points to the one check that did not hold. Only the sign of the result is tested, not a
    // particular code.
    for (const Frame* destination : {&wrongFormat, &wrongSize, &readOnly, &noMemory, &nullBaseFrame}) {
        EXPECT_LT(conversion_->ConvertIntoCPUFrame(*destination), 0);
    }
    EXPECT_LT(conversion_->ConvertIntoCPUFrame(Frame()), 0);
    // This frame offers no memory access, just like noMemory above, so the conversion has to
    // recognise its own frame before it applies the checks that refuse a destination.
    EXPECT_EQ(conversion_->ConvertIntoCPUFrame(hardware_), 0);  // itself: nothing to do
}

// Unlike the fixture's frame, this one offers memory access as well as the conversion, so a
// pattern can be written to the source and compared afterwards. A zero-filled source could not
// show whether each line arrives in its own place.
TEST(HardwareFramePixels, RoundTripThroughACPUFrame) {
    // Source padded, destination not: rows must be copied line by line.
    VF::FrameTraits traits = Traits(true, true, false, false, false, true);
    // 3 pixels of 4 bytes are 12 bytes, rounded up to 16, and the padding makes rows of 32 against
    // 16 in the CPU frame.
    traits.rowPaddingBytes = 16;
    const Frame hardware = MakeFrame(kPixelFormat_ARGB_4444_8u, 3, 7, traits);
    Fill(hardware, 77);
    auto conversion = hardware.Query<IHardwareResidentCPUFrameConversion>();
    Frame cpu;
    ASSERT_EQ(conversion->ConvertToCPUFrame(cpu), 0);
    // Guards the premise of the test: with equal row bytes, copying the memory as one block would
    // pass too.
    EXPECT_NE(cpu.Query<IVideoFrame2DPixelMemoryAccess>()->GetRowBytes(),
              hardware.Query<IVideoFrame2DPixelMemoryAccess>()->GetRowBytes());
    EXPECT_TRUE(SamePixels(cpu, hardware));

    const Frame destination = MakeFrame(kPixelFormat_ARGB_4444_8u, 3, 7);
    ASSERT_EQ(conversion->ConvertIntoCPUFrame(destination), 0);
    EXPECT_TRUE(SamePixels(destination, hardware));
}

}  // namespace

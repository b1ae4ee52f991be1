// SPDX-License-Identifier: BSD-3-Clause
// Frame access: the bytes-per-pixel rule, row bytes, addressable and writeable frames.
#include "frame_test_support.h"

namespace {

using namespace frame_test;
using namespace VF::VideoFrameManipulators;
using zel::PixelFormat;

namespace props = zel::pixelprops;

// Packs a format's property word for layouts that have no named constant here: depth from bit 1,
// fourth from bit 8, interleave from bit 11, components from bit 21, with bit 19 set in every one.
// Props(4, 1, 0) is 0x8 | 0x100 | 0x80000 = 0x80108. By the cases below, depth 0 is 8-bit, 1 is
// 10-bit, 2 is 16-bit, 4 is 24-bit and 5 is 32-bit.
constexpr std::uint32_t Props(std::uint32_t depth, std::uint32_t fourth, std::uint32_t interleave,
                              std::uint32_t components = 0) {
    return (depth << 1) | (fourth << 8) | (interleave << 11) | (1u << 19) | (components << 21);
}

// ---------------------------------------------------------------------------------------------
struct BytesPerPixelCase {
    const char* what;
    PixelFormat format;
    int width, height;
    int bytesPerPixel;
};

// Frames without a 2-D accessor get their bytes per pixel from the format's properties.
TEST(GetBytesPerPixelForFrame, FollowsTheRuleOnFramesWithoutA2DAccessor) {
    // The expected sizes are components times bytes per sample: four of 24 bits take 4 x 3 = 12,
    // three of 16 bits take 6. The 10-bit cases share a 32-bit word and give 4. Packed V210 and
    // compressed DV have no whole number of bytes for each pixel and give 0.
    const BytesPerPixelCase cases[] = {
        {"8-bit four components", zel::kPixelFormat_BGRA_4444_8u, 4, 2, 4},
        {"15u four components", zel::kPixelFormat_VUYA_4444_15u, 4, 2, 8},
        {"float four components", zel::kPixelFormat_ARGB_4444_32f, 4, 2, 16},
        {"24-bit four components", {0, Props(4, 1, 0)}, 4, 2, 12},
        {"8-bit two components a pixel", zel::kPixelFormat_UYVY_422_8u, 4, 2, 2},
        {"16-bit two components a pixel", {0, Props(2, 0, 1)}, 4, 2, 4},
        {"10-bit two components, bits 8-10 = 3", {0, Props(1, 3, 1)}, 4, 2, 4},
        {"10-bit two components, bits 8-10 = 0", zel::kPixelFormat_V210_422_10u, 48, 2, 0},
        {"10-bit interleaved without a fourth", zel::kPixelFormat_RGB_444_10u, 4, 2, 4},
        {"16-bit three components", {0, Props(2, 0, 0)}, 4, 2, 6},
        {"8-bit single component", {0, Props(0, 0, 0, 2)}, 4, 2, 1},
        {"32-bit single component", {0, Props(5, 0, 0, 2)}, 4, 2, 4},
        {"compressed DV", zel::kPixelFormat_NTSCDV25, 720, 480, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Taking the 2-D accessor away forces the answer to come from the format's properties.
        const Frame frame = MakeFrame(c.format, c.width, c.height, Rec709(), Without2DAccess());
        ASSERT_FALSE(frame.empty());
        EXPECT_EQ(GetBytesPerPixelForFrame(frame), c.bytesPerPixel);
    }
}

TEST(GetBytesPerPixelForFrame, AsksThe2DAccessorFirst) {
    EXPECT_EQ(GetBytesPerPixelForFrame(MakeFrame(zel::kPixelFormat_BGRA_4444_32f, 3, 3)), 16);
    // 0 is a valid answer from a frame that does have the accessor: V210 packs several pixels into
    // each group of words.
    EXPECT_EQ(GetBytesPerPixelForFrame(MakeFrame(zel::kPixelFormat_V210_422_10u, 6, 2)), 0);
}

// These two queries answer 0 for an empty frame, whereas the Make functions below throw for one.
TEST(FrameAccess, EmptyFramesHaveNoPixelsOrRows) {
    EXPECT_EQ(GetBytesPerPixelForFrame(Frame()), 0);
    EXPECT_EQ(GetRowBytesForFrame(Frame()), 0);
}

TEST(GetRowBytesForFrame, IsThe2DAccessorsOrElseThePackedRow) {
    VF::FrameTraits padded;
    padded.rowPaddingBytes = 32;
    // 3 x 4 bytes aligned to 16, plus the padding.
    EXPECT_EQ(GetRowBytesForFrame(MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 3, 2, Rec709(), padded)), 48);
    // The same 3-pixel row without an accessor is 3 x 4 = 12 bytes, with neither alignment nor
    // padding.
    EXPECT_EQ(GetRowBytesForFrame(MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 3, 2, Rec709(), Without2DAccess())), 12);
    // 4:2:2 rows hold whole pixel pairs.
    EXPECT_EQ(GetRowBytesForFrame(MakeFrame(zel::kPixelFormat_UYVY_422_8u, 7, 2, Rec709(), Without2DAccess())), 16);
    // V210 rows come in blocks of 48 pixels and 128 bytes, so 50 pixels need a second block: 2 x
    // 128 = 256.
    EXPECT_EQ(GetRowBytesForFrame(MakeFrame(zel::kPixelFormat_V210_422_10u, 50, 2, Rec709(), Without2DAccess())), 256);
}

// ---------------------------------------------------------------------------------------------
TEST(MakeAddressableVideoFrame, SharesAFrameThatIsAlreadyAddressable) {
    // The request is for 8-bit B G R A, yet frames of other depths and component orders are shared
    // as they are: the requested format matters only when a copy has to be made.
    for (const PixelFormat format : {zel::kPixelFormat_BGRA_4444_8u, zel::kPixelFormat_BGRX_4444_8u,
                                     zel::kPixelFormat_VUYA_4444_32f_709, zel::kPixelFormat_ARGB_4444_15u}) {
        const Frame source = MakeFrame(format, 4, 2);
        Frame destination;
        EXPECT_EQ(MakeAddressableVideoFrame(source, destination, zel::kPixelFormat_BGRA_4444_8u, 4), 0);
        EXPECT_TRUE(destination.SameObject(source));
    }
}

struct TargetCase {
    const char* what;
    PixelFormat source;
    PixelFormat requested;
    zel::RenderQuality quality;
    PixelFormat expected;
};

// Each source here has a target of its own: for 10-bit RGB it is B G R A, 15u below quality 5 and
// float from 5 up. A request replaces that target only below quality 5, and only if it is
// addressable and shallower. Asking for A R G B 8u still gives B G R A 8u, so the request settles
// the depth and not the component order. 8-bit 4:2:2 stays in its own family as V U Y A 8u.
TEST(MakeAddressableVideoFrame, TakesTheShallowerRequestedFormatOnlyBelowQuality5) {
    const TargetCase cases[] = {
        {"10-bit RGB, 8-bit asked", zel::kPixelFormat_RGB_444_10u, zel::kPixelFormat_BGRA_4444_8u, 4,
         zel::kPixelFormat_BGRA_4444_8u},
        {"10-bit RGB, 8-bit asked at draft", zel::kPixelFormat_RGB_444_10u, zel::kPixelFormat_ARGB_4444_8u, 1,
         zel::kPixelFormat_BGRA_4444_8u},
        {"10-bit RGB, 8-bit asked at quality 5", zel::kPixelFormat_RGB_444_10u, zel::kPixelFormat_BGRA_4444_8u, 5,
         zel::kPixelFormat_BGRA_4444_32f},
        {"10-bit RGB, 8-bit asked at quality 6", zel::kPixelFormat_RGB_444_10u, zel::kPixelFormat_BGRA_4444_8u, 6,
         zel::kPixelFormat_BGRA_4444_32f},
        {"10-bit RGB, 15u asked: the target itself", zel::kPixelFormat_RGB_444_10u, zel::kPixelFormat_BGRA_4444_15u, 4,
         zel::kPixelFormat_BGRA_4444_15u},
        {"10-bit RGB, float asked: not shallower", zel::kPixelFormat_RGB_444_10u, zel::kPixelFormat_BGRA_4444_32f, 4,
         zel::kPixelFormat_BGRA_4444_15u},
        {"10-bit RGB, 4:2:2 asked: not addressable", zel::kPixelFormat_RGB_444_10u, zel::kPixelFormat_UYVY_422_8u, 4,
         zel::kPixelFormat_BGRA_4444_15u},
        {"8-bit 4:2:2, float asked", zel::kPixelFormat_UYVY_422_8u, zel::kPixelFormat_BGRA_4444_32f, 4,
         zel::kPixelFormat_VUYA_4444_8u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Frame source = MakeFrame(c.source, 4, 2);
        Frame destination;
        EXPECT_EQ(MakeAddressableVideoFrame(source, destination, c.requested, c.quality), 0);
        // Ends the test here if there is no frame, since the checks below dereference it.
        ASSERT_FALSE(destination.empty());
        EXPECT_FALSE(destination.SameObject(source));
        EXPECT_EQ(destination->GetPixelType(), c.expected);
    }
}

TEST(MakeAddressableVideoFrame, CopiesThePixelsSizeAndFieldType) {
    // 4:2:2 BT.601 video range: Y 16 is black, 235 white, chroma centred on 128.
    const Frame source = MakeFrame(zel::kPixelFormat_UYVY_422_8u, 4, 3, Named("BT.601 525"));
    source->SetFieldType(zel::kFieldType_UpperFirst);
    // Every line is the same, so the expected pixels do not depend on which memory line a picture
    // row is read from.
    for (int line = 0; line < 3; ++line) {
        // The byte order is U Y V Y: each four bytes hold two pixels sharing one chroma pair, so
        // 128 sits at the even places and luma at the odd ones.
        const std::uint8_t pairs[8] = {128, 235, 128, 235, 128, 16, 128, 16};  // white white black black
        std::memcpy(Line(source, line), pairs, sizeof pairs);
    }
    Frame destination;
    ASSERT_EQ(MakeAddressableVideoFrame(source, destination, zel::kPixelFormat_BGRA_4444_8u, 4), 0);
    EXPECT_EQ(destination->GetPixelType(), zel::kPixelFormat_VUYA_4444_8u);
    EXPECT_EQ(destination->GetBounds(), zel::Rect(0, 0, 4, 3));
    EXPECT_EQ(destination->GetFieldType(), zel::kFieldType_UpperFirst);
    EXPECT_EQ(destination->GetColorSpace().ToGuid(), source->GetColorSpace().ToGuid());
    for (int row = 0; row < 3; ++row) {
        // V U Y A order: the luma codes arrive unscaled as 235 and 16, chroma stays 128, and the
        // alpha that 4:2:2 lacks is filled in as 255.
        EXPECT_EQ(Get<Pixel8>(destination, 0, row), (Pixel8{128, 128, 235, 255}));
        EXPECT_EQ(Get<Pixel8>(destination, 3, row), (Pixel8{128, 128, 16, 255}));
    }
}

TEST(MakeAddressableVideoFrame, LeavesTheDestinationAloneWhenTheCopyFails) {
    // The renderer cannot read the packed 10-bit 4:2:2 format.
    const Frame source = MakeFrame(zel::kPixelFormat_V210_422_10u, 48, 2);
    const Frame kept = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 2, 2);
    // Starts out holding another frame, so that a failed call which cleared or replaced the
    // destination would be noticed.
    Frame destination = kept;
    EXPECT_EQ(MakeAddressableVideoFrame(source, destination, zel::kPixelFormat_BGRA_4444_8u, 4),
              kResultRendererUnsupported);
    EXPECT_TRUE(destination.SameObject(kept));
}

// An empty source raises an exception, unlike a copy that fails, which is reported through the
// result code.
TEST(MakeAddressableVideoFrame, ThrowsForAnEmptySource) {
    Frame destination;
    EXPECT_THROW(MakeAddressableVideoFrame(Frame(), destination, zel::kPixelFormat_BGRA_4444_8u, 4),
                 zel::NullPtrException);
}

// ---------------------------------------------------------------------------------------------
TEST(MakeWriteableVideoFrame, HandsAWriteableFrameBack) {
    const Frame frame = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 2, 2);
    // Being the same object shows that no copy was made, so writes through the result reach the
    // caller's frame.
    EXPECT_TRUE(MakeWriteableVideoFrame(frame, 4).SameObject(frame));
}

// All three frames are read-only and differ in what else they allow. One marked non-writeable
// gives an empty frame, not an exception. One that duplicates itself and one that does neither
// both give a new writeable frame.
TEST(MakeWriteableVideoFrame, ReadOnlyFrames) {
    struct Case {
        const char* what;
        bool nonWriteable, selfDuplicating;
        bool expectFrame;
    } cases[] = {
        {"cannot be written", true, false, false},
        {"duplicates itself", false, true, true},
        {"duplicated and copied", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VF::FrameTraits traits;
        traits.readOnly = true;
        traits.nonWriteable = c.nonWriteable;
        traits.selfDuplicating = c.selfDuplicating;
        const Frame frame = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 3, 2, Rec709(), traits);
        // Markers are checked against their position and the seed 7 below, so a duplicate with
        // missing or misplaced pixels fails.
        FillWithMarkers(frame, 7);
        const Frame writeable = MakeWriteableVideoFrame(frame, 4);
        if (!c.expectFrame) {
            EXPECT_TRUE(writeable.empty());
            // The remaining checks need a frame, and this case rightly has none.
            continue;
        }
        ASSERT_FALSE(writeable.empty());
        // It must be a separate object with read-only cleared: handing back the source, or a copy
        // that is still read-only, would not do.
        EXPECT_FALSE(writeable.SameObject(frame));
        EXPECT_FALSE(writeable->GetReadOnly());
        EXPECT_EQ(writeable->GetPixelType(), frame->GetPixelType());
        for (int row = 0; row < 2; ++row)
            for (int x = 0; x < 3; ++x) EXPECT_EQ(Get<Pixel8>(writeable, x, row), Marker(x, row, 7));
    }
}

TEST(MakeWriteableVideoFrame, ThrowsForAnEmptyFrame) {
    EXPECT_THROW(MakeWriteableVideoFrame(Frame(), 4), zel::NullPtrException);
}

}  // namespace

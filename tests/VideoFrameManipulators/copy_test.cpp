// SPDX-License-Identifier: BSD-3-Clause
// Frame copies: the field-type rule, attributes that travel with a copy, the renderer's alpha
// handling, copies into another colour space, hardware-resident sources and every failure code.
#include <cmath>

#include "CSC/ConvertFrame.h"
#include "frame_test_support.h"

namespace {

using namespace frame_test;
using namespace VF::VideoFrameManipulators;

// Copies small in-memory frames with CopyFrame and CopyFrameWithFields, then reads back pixels,
// attributes and the returned code, where 0 is success. The destination is passed by reference: a
// copy within one colour space writes into the caller's frame, while a copy into another colour
// space repoints the reference to a new frame. Several tests therefore take a second reference
// before the call, to tell the two outcomes apart and to inspect the old frame afterwards. Looped
// cases build new frames for each row, so rows share nothing but these default settings.
const zel::ColorManagementSettings kSettings;

// ---------------------------------------------------------------------------------------------
struct FieldTypeCase {
    const char* what;
    // Qualities 1 and 2 force a progressive result once the destination has at most half the
    // source's lines; 3 does not. The limit is inclusive: 8 to 4 lines meets it, and so does 9 to
    // 4, since 2 * 4 <= 9.
    zel::RenderQuality quality;
    int sourceHeight, destinationHeight;
    // As the rows use them, 0 is progressive, 3 is the destination's "any", and -1 in given means
    // that the caller states no type.
    zel::FieldType sourceFieldType, destinationFieldType, given;
    zel::FieldType expected;
};

// The rule has an order. Halving at nearest quality comes first, even over a given type. Next, a
// destination of type 3 takes the given type, or the source's when given is -1. Other destinations
// keep their type if one was given or the source is taller, and otherwise take the source's.
TEST(CopyFrameWithFields, FieldTypeRule) {
    const FieldTypeCase cases[] = {
        {"nearest to half the height: progressive", 2, 8, 4, 1, 2, 1, 0},
        {"nearest to less than half: progressive", 1, 9, 4, 1, 3, -1, 0},
        {"bilinear to half the height: not forced", 3, 8, 4, 1, 2, -1, 2},
        {"any takes the given type", 4, 4, 4, 1, 3, 2, 2},
        {"any takes the source's type", 4, 4, 8, 1, 3, -1, 1},
        {"a given type leaves the destination's", 4, 4, 4, 1, 2, 1, 2},
        {"a taller source leaves the destination's", 4, 8, 4, 1, 2, -1, 2},
        {"an equal source gives its type", 4, 4, 4, 2, 0, -1, 2},
        {"a shorter source gives its type", 4, 4, 8, 1, 0, -1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Frame source = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 4, c.sourceHeight);
        source->SetFieldType(c.sourceFieldType);
        Frame destination = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 4, c.destinationHeight);
        destination->SetFieldType(c.destinationFieldType);
        EXPECT_EQ(CopyFrameWithFields(source, destination, c.quality, c.given, kSettings), 0);
        EXPECT_EQ(destination->GetFieldType(), c.expected);
    }
}

// ---------------------------------------------------------------------------------------------
TEST(CopyFrame, CopiesPixelsAndConvertsTheirFormat) {
    // 51 / 255 and 102 / 255 are exactly 0.2 and 0.4, so a correctly rounded division yields the
    // same floats as the literals and the checks can compare exactly.
    const Frame source = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 3, 2);
    Set(source, 0, 0, Pixel8{0, 51, 255, 255});
    Set(source, 2, 1, Pixel8{255, 102, 0, 255});
    Frame destination = MakeFrame(zel::kPixelFormat_BGRA_4444_32f, 3, 2);
    // A second reference to the same frame: SameObject then proves that differing pixel formats
    // alone do not repoint the destination.
    const Frame original = destination;
    ASSERT_EQ(CopyFrame(source, destination, 4, kSettings), 0);
    EXPECT_TRUE(destination.SameObject(original));
    EXPECT_EQ(Get<PixelF>(destination, 0, 0), (PixelF{0.0f, 0.2f, 1.0f, 1.0f}));
    EXPECT_EQ(Get<PixelF>(destination, 2, 1), (PixelF{1.0f, 0.4f, 0.0f, 1.0f}));
}

TEST(CopyFrame, ScalesToTheDestinationsSize) {
    const Frame source = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 4, 4);
    FillWithMarkers(source, 9);
    Frame destination = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 2, 2);
    ASSERT_EQ(CopyFrame(source, destination, 1, kSettings), 0);
    // Nearest: the source pixel under each destination pixel's centre, counted in memory lines
    // from the bottom: destination line 0 takes source line 1 (picture row 2), line 1 line 3.
    EXPECT_EQ(Get<Pixel8>(destination, 0, 0), Marker(1, 0, 9));
    // Column 1 has its centre at 1.5, and 1.5 * 2 = 3 is source column 3; column 0 gives 0.5 * 2 =
    // 1. Counting lines from the bottom makes the source rows 0 and 2, not 1 and 3.
    EXPECT_EQ(Get<Pixel8>(destination, 1, 1), Marker(3, 2, 9));
}

struct NameCase {
    const char* what;
    const char* mark;  // the switch's value, nullptr for not set
    std::string sourceName;
    std::string expected;
};

TEST(CopyFrame, CopiesTheNameAndMarksItWhenAsked) {
    const NameCase cases[] = {
        {"switch not set", nullptr, "clip", "clip"},
        {"switch false", "false", "clip", "clip"},
        {"switch true", "true", "clip", "clip (Copied)"},
        {"only exactly true", "TRUE", "clip", "clip"},
        {"unnamed source keeps the destination's name", "true", "", "kept"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Lives for one pass of the loop: its destructor removes the switch, so a value cannot
        // reach the next row. Left null, it stands for a switch that is not set.
        std::unique_ptr<ScopedDebugEntry> entry;
        if (c.mark) entry = std::make_unique<ScopedDebugEntry>("VF.MarkCopiedFrames", c.mark);
        const Frame source = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 2, 2);
        source->SetName(c.sourceName);
        Frame destination = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 2, 2);
        // Lets the unnamed row show that an empty source name neither replaces the destination's
        // name nor adds the suffix to it.
        destination->SetName("kept");
        ASSERT_EQ(CopyFrame(source, destination, 4, kSettings), 0);
        EXPECT_EQ(destination->GetName(), c.expected);
    }
}

// Equal bounds are enough for the rectangle to travel: the first destination has another pixel
// format and still receives it.
TEST(CopyFrame, CarriesAlphaTypeAttributesAndTheOptionalRectOfEqualBounds) {
    const Frame source = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 4, 4);
    source->SetAlphaType(2);
    source->SetExtendedAttributes({{"take", "42"}});
    source->SetOptionalRect(zel::Rect(1, 1, 2, 2));

    Frame same = MakeFrame(zel::kPixelFormat_BGRA_4444_32f, 4, 4);
    ASSERT_EQ(CopyFrame(source, same, 4, kSettings), 0);
    EXPECT_EQ(same->GetAlphaType(), 2);
    EXPECT_EQ(same->GetExtendedAttributes(), (zel::ExtendedAttributes{{"take", "42"}}));
    zel::Rect rect;
    ASSERT_TRUE(same->GetOptionalRect(rect));
    EXPECT_EQ(rect, zel::Rect(1, 1, 2, 2));

    // A rectangle of other bounds would not fit.
    Frame smaller = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 2, 2);
    ASSERT_EQ(CopyFrame(source, smaller, 4, kSettings), 0);
    EXPECT_FALSE(smaller->GetOptionalRect(rect));
}

struct AlphaCase {
    const char* what;
    bool sourceHasAlpha;
    int alphaType;
    bool destinationHasAlpha;
    float expectedAlpha;
};

// Straight alpha stays; alpha that is not there or not meaningful reads as opaque.
TEST(CopyFrame, AlphaHandlingFollowsHasAlphaAndAlphaType) {
    const AlphaCase cases[] = {
        {"straight into straight", true, 1, true, 64 / 255.0f},
        {"premultiplied into premultiplied", true, 2, true, 64 / 255.0f},
        {"no alpha in the source", false, 1, true, 1.0f},
        {"alpha already made opaque", true, 3, true, 1.0f},
        {"no alpha in the destination", true, 1, false, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VF::FrameTraits sourceTraits, destinationTraits;
        sourceTraits.hasAlpha = c.sourceHasAlpha;
        destinationTraits.hasAlpha = c.destinationHasAlpha;
        const Frame source = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 1, 1, Rec709(), sourceTraits);
        source->SetAlphaType(c.alphaType);
        // Alpha is 64 in memory in each row, so a result of 1.0 must come from the copy overriding
        // it. The colour, 51 / 255 = 0.2, shows that no alpha arithmetic took place: multiplying
        // by 64 / 255 would give about 0.05, dividing about 0.8.
        Set(source, 0, 0, Pixel8{51, 51, 51, 64});
        Frame destination = MakeFrame(zel::kPixelFormat_BGRA_4444_32f, 1, 1, Rec709(), destinationTraits);
        ASSERT_EQ(CopyFrame(source, destination, 4, kSettings), 0);
        const PixelF pixel = Get<PixelF>(destination, 0, 0);
        EXPECT_FLOAT_EQ(pixel[3], c.expectedAlpha);
        EXPECT_FLOAT_EQ(pixel[0], 0.2f);  // colour samples pass as they are
    }
}

// ---------------------------------------------------------------------------------------------
// A copy into a destination of another colour space ends in a new frame of the destination's
// size, format and colour space, holding what CSC::ConvertFrame makes of the source's pixels.
TEST(CopyFrame, IntoAnotherColorSpaceRepointsTheDestination) {
    const Frame source = MakeFrame(zel::kPixelFormat_BGRA_4444_32f, 8, 6);
    for (int row = 0; row < 6; ++row)
        for (int x = 0; x < 8; ++x) Set(source, x, row, PixelF{x / 8.0f, row / 6.0f, 0.5f, 1.0f});
    source->SetName("graded");
    Frame destination = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 4, 3, PQ());
    // Type "any" lets the given lower-first type through. Going from 6 to 3 lines halves the
    // height, but at quality 4 that does not force a progressive result.
    destination->SetFieldType(zel::kFieldType_Any);
    // Keeps the old frame alive after the reference is repointed, so its bytes can be compared at
    // the end.
    const Frame original = destination;
    const std::vector<std::uint8_t> originalBytes = Bytes(original);

    ASSERT_EQ(CopyFrameWithFields(source, destination, 4, zel::kFieldType_LowerFirst, kSettings), 0);
    ASSERT_FALSE(destination.SameObject(original));
    EXPECT_EQ(destination->GetBounds(), zel::Rect(0, 0, 4, 3));
    EXPECT_EQ(destination->GetPixelType(), zel::kPixelFormat_BGRA_4444_8u);
    EXPECT_EQ(destination->GetColorSpace().ToGuid(), PQ().ToGuid());
    EXPECT_EQ(destination->GetName(), "graded");
    EXPECT_EQ(destination->GetFieldType(), zel::kFieldType_LowerFirst);
    EXPECT_EQ(Bytes(original), originalBytes);
}

// Sends the same four pixels through CSC::ConvertFrame directly and through CopyFrame. The sizes
// are equal, so scaling adds no difference and the results must match exactly.
TEST(CopyFrame, IntoAnotherColorSpaceHoldsTheConvertedPixels) {
    const PixelF pixels[] = {{1, 1, 1, 1}, {0, 0, 0, 1}, {0.5f, 0.5f, 0.5f, 0.5f}, {0, 0, 1, 1}};
    const Frame source = MakeFrame(zel::kPixelFormat_BGRA_4444_32f, 4, 1);
    Frame expected = MakeFrame(zel::kPixelFormat_BGRA_4444_32f, 4, 1);
    for (int x = 0; x < 4; ++x) Set(source, x, 0, pixels[x]), Set(expected, x, 0, pixels[x]);
    ASSERT_EQ(CSC::ConvertFrame(expected, Rec709(), zel::kPixelFormat_BGRA_4444_32f, PQ(),
                                zel::kPixelFormat_BGRA_4444_32f, kSettings),
              0);

    Frame destination = MakeFrame(zel::kPixelFormat_BGRA_4444_32f, 4, 1, PQ());
    ASSERT_EQ(CopyFrame(source, destination, 4, kSettings), 0);
    // Both sides rely on ConvertFrame, so this loop would still pass if its output drifted; the
    // fixed white level below catches that.
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Get<PixelF>(destination, x, 0), Get<PixelF>(expected, x, 0)) << x;
    // ITU-R BT.2408: reference white (203 cd/m²) is 58% of the PQ signal (0.5807).
    EXPECT_NEAR(Get<PixelF>(destination, 0, 0)[1], 0.5807f, 1e-3f);
    EXPECT_FLOAT_EQ(Get<PixelF>(destination, 2, 0)[3], 0.5f);
}

TEST(CopyFrame, IntoAnotherColorSpaceReportsARendererFailure) {
    // The renderer refuses a source without pixel memory.
    VF::FrameTraits noPixels;
    // The frame still offers memory access but has a null address, so the call gets as far as the
    // renderer and does not end in kResultNoMemoryAccess.
    noPixels.nullBaseAddress = true;
    const Frame source = MakeFrame(zel::kPixelFormat_BGRA_4444_32f, 4, 2, Rec709(), noPixels);
    Frame destination = MakeFrame(zel::kPixelFormat_BGRA_4444_32f, 4, 2, PQ());
    const Frame original = destination;
    EXPECT_EQ(CopyFrame(source, destination, 4, kSettings), kResultRendererFailed);
    EXPECT_TRUE(destination.SameObject(original));
}

TEST(CopyFrame, IntoAnotherColorSpaceReportsAConversionFailure) {
    const Frame source = MakeFrame(zel::kPixelFormat_BGRA_4444_32f, 4, 2);
    Frame destination = MakeFrame(zel::kPixelFormat_BGRA_4444_32f, 4, 2, PQ());
    const Frame original = destination;
    const std::vector<std::uint8_t> originalBytes = Bytes(original);
    // Both frames are usable here, so the zero graphics white is what makes the conversion fail.
    const zel::ColorManagementSettings invalid(zel::GraphicsWhiteLuminance{0.0f});
    // 0x80000000 is above the largest int; the cast gives the negative value with the same bits,
    // -2147483648.
    EXPECT_EQ(CopyFrame(source, destination, 4, invalid), static_cast<int>(0x80000000u));
    EXPECT_TRUE(destination.SameObject(original));
    // A failed conversion leaves the caller's pixels alone too, so the destination cannot serve as
    // scratch memory for it.
    EXPECT_EQ(Bytes(original), originalBytes);
}

// ---------------------------------------------------------------------------------------------
struct FailureCase {
    const char* what;
    zel::PixelFormat sourceFormat;
    VF::FrameTraits sourceTraits, destinationTraits;
    int expected;
};

TEST(CopyFrame, FailureCodes) {
    VF::FrameTraits plain, noMemory, noLines, noPixels;
    noMemory.offersMemoryAccess = false;
    noMemory.offers2DPixelMemoryAccess = false;
    // Without a 2-D accessor the row bytes are the data size: the second line would lie past the end.
    noLines.offers2DPixelMemoryAccess = false;
    noPixels.nullBaseAddress = true;
    const FailureCase cases[] = {
        {"source without memory access", zel::kPixelFormat_BGRA_4444_8u, noMemory, plain, kResultNoMemoryAccess},
        {"destination without memory access", zel::kPixelFormat_BGRA_4444_8u, plain, noMemory, kResultNoMemoryAccess},
        {"source lines outside its memory", zel::kPixelFormat_BGRA_4444_8u, noLines, plain, kResultNoMemoryAccess},
        {"a format the renderer cannot read", zel::kPixelFormat_V210_422_10u, plain, plain, kResultRendererUnsupported},
        {"no pixels at the base address", zel::kPixelFormat_BGRA_4444_8u, noPixels, plain, kResultRendererFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The noLines row needs two lines: a single one would be copied, as the next test shows.
        // 48 pixels also fill one V210 line unit of 128 bytes.
        const Frame source = MakeFrame(c.sourceFormat, 48, 2, Rec709(), c.sourceTraits);
        Frame destination = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 48, 2, Rec709(), c.destinationTraits);
        EXPECT_EQ(CopyFrame(source, destination, 4, kSettings), c.expected);
    }
}

TEST(CopyFrame, OneLineFrameWithoutA2DAccessorIsCopied) {
    const Frame source = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 3, 1, Rec709(), Without2DAccess());
    const Pixel8 pixel{1, 2, 3, 255};
    // Set cannot be used here, because it goes through RowBytes and so through the 2-D accessor
    // this frame lacks. Pixel 2 starts at byte 2 * 4 = 8.
    std::memcpy(Base(source) + 8, pixel.data(), 4);
    Frame destination = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 3, 1);
    ASSERT_EQ(CopyFrame(source, destination, 4, kSettings), 0);
    EXPECT_EQ(Get<Pixel8>(destination, 2, 0), (Pixel8{1, 2, 3, 255}));
}

TEST(CopyFrame, ThrowsForAnEmptyDestination) {
    Frame destination;
    EXPECT_THROW(CopyFrame(MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 2, 2), destination, 4, kSettings),
                 zel::NullPtrException);
}

// ---------------------------------------------------------------------------------------------
class HardwareResidentSource : public ::testing::Test {
protected:
    void SetUp() override {
        VF::FrameTraits hardware;
        hardware.hardwareResident = true;
        source = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 4, 4, Rec709(), hardware);
        FillWithMarkers(source, 3);
        source->SetAlphaType(2);
        source->SetName("gpu");
        source->SetExtendedAttributes({{"device", "1"}});
    }
    Frame source;
};

// Size, format and colour space equal the source's, so the caller's frame can take the pixels
// directly; the attributes must still be carried over on this path.
TEST_F(HardwareResidentSource, ConvertsStraightIntoAMatchingFrame) {
    Frame destination = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 4, 4);
    const Frame original = destination;
    ASSERT_EQ(CopyFrame(source, destination, 4, kSettings), 0);
    EXPECT_TRUE(destination.SameObject(original));
    EXPECT_EQ(Get<Pixel8>(destination, 3, 2), Marker(3, 2, 3));
    EXPECT_EQ(destination->GetAlphaType(), 2);
    EXPECT_EQ(destination->GetName(), "gpu");
    EXPECT_EQ(destination->GetExtendedAttributes(), (zel::ExtendedAttributes{{"device", "1"}}));
}

TEST_F(HardwareResidentSource, GoesThroughACPUFrameIntoAnotherFrame) {
    Frame destination = MakeFrame(zel::kPixelFormat_BGRA_4444_32f, 2, 2);
    ASSERT_EQ(CopyFrame(source, destination, 1, kSettings), 0);
    const PixelF pixel = Get<PixelF>(destination, 1, 1);  // nearest: source pixel (3, 2)
    EXPECT_FLOAT_EQ(pixel[0], 3 / 255.0f);
    EXPECT_FLOAT_EQ(pixel[1], 2 / 255.0f);
    EXPECT_EQ(destination->GetName(), "gpu");
}

}  // namespace

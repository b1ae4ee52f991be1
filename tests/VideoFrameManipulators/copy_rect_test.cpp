// SPDX-License-Identifier: BSD-3-Clause
// Rectangle copy: clipping (partly and wholly outside, sizes that would overflow), the bottom-up
// mirroring, the field path on odd and even heights, colour conversion of the rectangle alone,
// and the failure codes.
#include <climits>

#include "CSC/ConvertFrame.h"
#include "frame_test_support.h"

namespace {

using namespace frame_test;
using namespace VF::VideoFrameManipulators;
using zel::Rect;

const zel::ColorManagementSettings kSettings;
// Width and height differ, so swapped coordinates show up. The odd height gives the picture a
// middle row, and mirrored rows land elsewhere on either side of it.
constexpr int kWidth = 6, kHeight = 5;
// Part of each marker, so that a source pixel and a destination pixel at the same position can be
// told apart.
constexpr int kSourceTag = 1, kDestinationTag = 2;

bool Inside(const Rect& rect, int x, int row) {
    // Right() and Bottom() lie just outside the rectangle, so one of zero width or height contains
    // no pixel.
    return x >= rect.left && x < rect.Right() && row >= rect.top && row < rect.Bottom();
}

// ---------------------------------------------------------------------------------------------
TEST(CopyRect, EmptyDestinationRectangleDoesNothing) {
    const Frame source = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, kWidth, kHeight);
    FillWithMarkers(source, kSourceTag);
    Frame destination = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, kWidth, kHeight);
    const std::vector<std::uint8_t> before = Bytes(destination);
    // One rectangle without width and one without height: either is enough to make the call do
    // nothing, although the source rectangle is valid.
    for (const Rect& rect : {Rect(0, 0, 0, 3), Rect(1, 1, 3, 0)}) {
        EXPECT_EQ(CopyRect(source, Rect(0, 0, 3, 3), destination, rect, 4, 3, kSettings), 0);
        EXPECT_EQ(Bytes(destination), before);
    }
    // Not even the frames are looked at.
    Frame none;
    // The empty rectangle is checked before the frames. With a rectangle that is not empty, the
    // missing destination would throw.
    EXPECT_EQ(CopyRect(Frame(), Rect(0, 0, 3, 3), none, Rect(0, 0, 0, 0), 4, 3, kSettings), 0);
}

struct ClipCase {
    const char* what;
    // As passed to CopyRect; they may reach outside the frames or have negative sizes.
    Rect source, destination;
    Rect copiedFrom, copiedTo;  // the clipped rectangles (equal sizes); empty when nothing is copied
};

TEST(CopyRect, ClipsBothRectanglesToTheirFrames) {
    // Each rectangle is clipped to its own frame, and cutting one does not shift the other. Source
    // {-1, -1, 3, 3} becomes {0, 0, 2, 2}, yet its first pixel still lands at (3, 2) and not at
    // (4, 3). In the INT_MAX cases, left + width or top + height does not fit an int, so a plain
    // sum could wrap round and pass for a valid edge.
    const ClipCase cases[] = {
        {"inside", {1, 1, 3, 2}, {2, 2, 3, 2}, {1, 1, 3, 2}, {2, 2, 3, 2}},
        {"source over the top left", {-1, -1, 3, 3}, {3, 2, 2, 2}, {0, 0, 2, 2}, {3, 2, 2, 2}},
        {"destination over the bottom right", {0, 0, 2, 2}, {4, 3, 3, 3}, {0, 0, 2, 2}, {4, 3, 2, 2}},
        {"both over an edge", {4, -2, 4, 4}, {-1, 3, 3, 4}, {4, 0, 2, 2}, {0, 3, 2, 2}},
        {"whole frames",
         {0, 0, kWidth, kHeight},
         {0, 0, kWidth, kHeight},
         {0, 0, kWidth, kHeight},
         {0, 0, kWidth, kHeight}},
        {"source wholly outside", {kWidth, 0, 2, 2}, {0, 0, 2, 2}, {}, {}},
        {"destination wholly outside", {0, 0, 2, 2}, {0, -3, 2, 3}, {}, {}},
        {"negative source width", {3, 0, -2, 2}, {0, 0, 2, 2}, {}, {}},
        {"negative destination height", {0, 0, 2, 2}, {0, 3, 2, -2}, {}, {}},
        {"right edge past INT_MAX", {INT_MAX - 2, 0, 10, 2}, {0, 0, 2, 2}, {}, {}},
        {"bottom edge past INT_MAX", {0, 0, 2, 2}, {0, INT_MAX, 2, INT_MAX}, {}, {}},
        {"from INT_MIN", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0, 2, 2}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Frame source = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, kWidth, kHeight);
        FillWithMarkers(source, kSourceTag);
        Frame destination = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, kWidth, kHeight);
        FillWithMarkers(destination, kDestinationTag);
        // Guards the table itself: the expected pixels below are found by a plain shift, which
        // needs rectangles of equal size.
        ASSERT_EQ(c.copiedFrom.width, c.copiedTo.width);
        ASSERT_EQ(c.copiedFrom.height, c.copiedTo.height);

        EXPECT_EQ(CopyRect(source, c.source, destination, c.destination, 1, 3, kSettings), 0);
        for (int row = 0; row < kHeight; ++row) {
            for (int x = 0; x < kWidth; ++x) {
                // Inside the copied area, the position is moved back to the source. With both
                // rectangles over an edge, destination pixel (1, 4) comes from x = 1 - 0 + 4 = 5
                // and row = 4 - 3 + 0 = 1. Every other pixel must still carry its own marker, so a
                // copy that writes too much fails as well.
                const Pixel8 expected = Inside(c.copiedTo, x, row)
                                            ? Marker(x - c.copiedTo.left + c.copiedFrom.left,
                                                     row - c.copiedTo.top + c.copiedFrom.top, kSourceTag)
                                            : Marker(x, row, kDestinationTag);
                EXPECT_EQ(Get<Pixel8>(destination, x, row), expected) << x << ", " << row;
            }
        }
    }
}

TEST(CopyRect, RectangleRowsCountFromTheTopOfBottomUpMemory) {
    const Frame source = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, kWidth, kHeight);
    Frame destination = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, kWidth, kHeight);
    const int lineBytes = 4 * kWidth;
    // The 24 bytes run from 1 to 24, so none of them can be mistaken for the zeros of an untouched
    // destination.
    for (int i = 0; i < lineBytes; ++i) Line(source, kHeight - 1)[i] = std::uint8_t(i + 1);  // the top row
    // The top row of the source into the bottom row of the destination: memory line 0.
    ASSERT_EQ(CopyRect(source, Rect(0, 0, kWidth, 1), destination, Rect(0, kHeight - 1, kWidth, 1), 4, 3, kSettings),
              0);
    // Compared by memory line and not through Get(), so the test sees the real layout: the last
    // picture row is the first line in memory.
    EXPECT_EQ(std::memcmp(Line(destination, 0), Line(source, kHeight - 1), lineBytes), 0);
    for (int line = 1; line < kHeight; ++line)
        for (int i = 0; i < lineBytes; ++i) EXPECT_EQ(Line(destination, line)[i], 0) << line;
}

struct FieldCase {
    const char* what;
    int height;
    // The rows of the source rectangle, in full-frame rows and not in field lines.
    int top, rows;
    int selector;
    std::vector<int> sourceLines;  // memory lines of the source, in the destination's line order
};

// One field of the source: every other memory line, from line 1 for selector 0 and from line 0
// for selector 1, starting at half the rectangle's top.
TEST(CopyRect, FieldPathTakesEveryOtherLine) {
    const FieldCase cases[] = {
        {"odd height, selector 0", 5, 0, 5, 0, {1, 3}},
        {"odd height, selector 1", 5, 0, 5, 1, {0, 2}},
        {"odd height from row 1", 5, 1, 4, 0, {1, 3}},
        {"odd height from row 2, selector 0", 5, 2, 3, 0, {3}},
        {"odd height from row 2, selector 1", 5, 2, 3, 1, {2}},
        {"odd height, last row alone", 5, 4, 1, 0, {}},
        {"even height, selector 0", 4, 0, 4, 0, {1, 3}},
        {"even height, selector 1", 4, 0, 4, 1, {0, 2}},
        {"one line, selector 1", 1, 0, 1, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Frame source = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 3, c.height);
        for (int line = 0; line < c.height; ++line)
            for (int i = 0; i < 12; ++i) Line(source, line)[i] = std::uint8_t(16 * (line + 1) + i);
        // At least one line, even when none is expected. The destination rectangle is then not
        // empty, so the call does not end at the check for an empty destination and the field
        // arithmetic itself has to yield nothing.
        const int lines = std::max(1, int(c.sourceLines.size()));
        Frame destination = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 3, lines);
        ASSERT_EQ(
            CopyRect(source, Rect(0, c.top, 3, c.rows), destination, Rect(0, 0, 3, lines), 4, c.selector, kSettings),
            0);
        for (int line = 0; line < lines; ++line) {
            if (c.sourceLines.empty()) {
                for (int i = 0; i < 12; ++i) EXPECT_EQ(Line(destination, line)[i], 0);
            } else {
                // Both sides are counted in memory lines: the field's lines must arrive packed
                // together and in the same order.
                EXPECT_EQ(std::memcmp(Line(destination, line), Line(source, c.sourceLines[line]), 12), 0) << line;
            }
        }
    }
}

TEST(CopyRect, SelectorsOtherThanZeroAndOneCopyWholeLines) {
    // Values on both sides of 0 and 1, so the field path must be chosen by these two values and
    // not by a range or a single bit.
    for (const int selector : {2, 3, -1}) {
        const Frame source = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, kWidth, kHeight);
        FillWithMarkers(source, kSourceTag);
        Frame destination = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, kWidth, kHeight);
        ASSERT_EQ(CopyRect(source, Rect(0, 1, 2, 3), destination, Rect(0, 1, 2, 3), 4, selector, kSettings), 0);
        // Three neighbouring rows are checked, since a field copy would have skipped every other
        // line.
        for (int row = 1; row < 4; ++row) EXPECT_EQ(Get<Pixel8>(destination, 1, row), Marker(1, row, kSourceTag));
    }
}

// ---------------------------------------------------------------------------------------------
// Only the rectangle is converted: the destination's other pixels are already in its colour space.
TEST(CopyRect, IntoAnotherColorSpaceConvertsTheRectangleAlone) {
    // The float source already has the destination's format, while the 8-bit one needs its samples
    // converted along with the colour space.
    for (const zel::PixelFormat sourceFormat : {zel::kPixelFormat_BGRA_4444_32f, zel::kPixelFormat_BGRA_4444_8u}) {
        SCOPED_TRACE(sourceFormat.properties);
        const Frame source = MakeFrame(sourceFormat, 2, 2);
        Frame expected = MakeFrame(sourceFormat, 2, 2);
        const Pixel8 bytes[] = {{255, 255, 255, 255}, {0, 0, 0, 255}, {128, 64, 32, 255}, {0, 0, 255, 128}};
        for (int i = 0; i < 4; ++i) {
            if (sourceFormat == zel::kPixelFormat_BGRA_4444_8u) {
                Set(source, i % 2, i / 2, bytes[i]);
            } else {
                // The same picture as in the 8-bit case, scaled from 0..255 to 0..1.
                const PixelF pixel{bytes[i][0] / 255.0f, bytes[i][1] / 255.0f, bytes[i][2] / 255.0f,
                                   bytes[i][3] / 255.0f};
                Set(source, i % 2, i / 2, pixel);
            }
        }
        // The reference is made from a copy, because the conversion works on the frame it is given
        // and the source is still needed for CopyRect.
        ASSERT_EQ(CopyFrame(source, expected, 4, kSettings), 0);
        // The whole 2 by 2 picture is converted directly, to PQ and to floats. CopyRect must
        // arrive at exactly these pixels, whatever the source format was.
        ASSERT_EQ(CSC::ConvertFrame(expected, Rec709(), sourceFormat, PQ(), zel::kPixelFormat_BGRA_4444_32f, kSettings),
                  0);

        Frame destination = MakeFrame(zel::kPixelFormat_BGRA_4444_32f, 4, 3, PQ());
        // Stands for content that is already in PQ. Converting the destination along with the
        // rectangle would change it.
        const PixelF outside{0.3f, 0.3f, 0.3f, 1.0f};
        for (int row = 0; row < 3; ++row)
            for (int x = 0; x < 4; ++x) Set(destination, x, row, outside);
        // A second handle to the same frame, kept to show afterwards that CopyRect wrote into the
        // caller's frame instead of putting another in its place.
        const Frame original = destination;
        ASSERT_EQ(CopyRect(source, Rect(0, 0, 2, 2), destination, Rect(1, 1, 2, 2), 4, 3, kSettings), 0);
        EXPECT_TRUE(destination.SameObject(original));
        for (int row = 0; row < 3; ++row) {
            for (int x = 0; x < 4; ++x) {
                // The rectangle starts at (1, 1), so destination pixel (2, 1) is compared with
                // pixel (1, 0) of the reference.
                const PixelF want = Inside(Rect(1, 1, 2, 2), x, row) ? Get<PixelF>(expected, x - 1, row - 1) : outside;
                EXPECT_EQ(Get<PixelF>(destination, x, row), want) << x << ", " << row;
            }
        }
    }
}

TEST(CopyRect, EquivalentColorSpacesNeedNoConversion) {
    // Both of the BT.709 family: the pixels are taken as they are.
    const Frame source = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 2, 2, Named("BT.709 RGB Full"));
    FillWithMarkers(source, kSourceTag);
    Frame destination = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 2, 2, Named("BT.709"));
    // The two colour spaces have different names, so comparing names would not be enough to skip
    // the conversion.
    EXPECT_EQ(CopyRect(source, Rect(0, 0, 2, 2), destination, Rect(0, 0, 2, 2), 4, 3, kSettings), 0);
    EXPECT_EQ(Get<Pixel8>(destination, 1, 0), Marker(1, 0, kSourceTag));
}

TEST(CopyRect, AConversionFailureLeavesTheRectangle) {
    const Frame source = MakeFrame(zel::kPixelFormat_BGRA_4444_32f, 2, 2);
    Frame destination = MakeFrame(zel::kPixelFormat_BGRA_4444_32f, 2, 2, PQ());
    // The source holds zeros, so without this pixel an unwanted copy into an equally blank
    // destination would go unnoticed.
    Set(destination, 0, 0, PixelF{0.1f, 0.2f, 0.3f, 0.4f});
    const std::vector<std::uint8_t> before = Bytes(destination);
    // A white luminance of zero makes the conversion fail. The two frames differ in colour space,
    // so the conversion cannot be skipped.
    const zel::ColorManagementSettings invalid(zel::GraphicsWhiteLuminance{0.0f});
    // The code has its top bit set, so it is negative as an int; hence the cast from the unsigned
    // literal.
    EXPECT_EQ(CopyRect(source, Rect(0, 0, 2, 2), destination, Rect(0, 0, 2, 2), 4, 3, invalid),
              static_cast<int>(0x80000000u));
    EXPECT_EQ(Bytes(destination), before);
}

// ---------------------------------------------------------------------------------------------
struct FailureCase {
    const char* what;
    zel::PixelFormat sourceFormat, destinationFormat;
    // The frame itself exists but its base address is null, unlike an empty Frame, which throws.
    bool nullSourcePixels;
    Rect destinationRect;
    int expected;
};

// Every renderer failure is reported, whatever the colour spaces.
TEST(CopyRect, RendererFailures) {
    // In 4:2:2, two neighbouring pixels share their chroma samples. A rectangle starting at column
    // 1 would begin in the middle of such a pair, so the renderer refuses it.
    const FailureCase cases[] = {
        {"a format the renderer cannot read",
         zel::kPixelFormat_V210_422_10u,
         zel::kPixelFormat_BGRA_4444_8u,
         false,
         {0, 0, 4, 2},
         kResultRendererUnsupported},
        {"no pixels at the source's base",
         zel::kPixelFormat_BGRA_4444_8u,
         zel::kPixelFormat_BGRA_4444_8u,
         true,
         {0, 0, 4, 2},
         kResultRendererFailed},
        {"4:2:2 destination at an odd column",
         zel::kPixelFormat_BGRA_4444_8u,
         zel::kPixelFormat_UYVY_422_8u,
         false,
         {1, 0, 2, 2},
         kResultRendererFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VF::FrameTraits sourceTraits;
        sourceTraits.nullBaseAddress = c.nullSourcePixels;
        // 48 pixels are a whole number of V210 groups, which hold 6 pixels each, and an even
        // number for the 4:2:2 destination.
        const Frame source = MakeFrame(c.sourceFormat, 48, 2, Rec709(), sourceTraits);
        Frame destination = MakeFrame(c.destinationFormat, 48, 2);
        EXPECT_EQ(CopyRect(source, Rect(0, 0, 4, 2), destination, c.destinationRect, 4, 3, kSettings), c.expected);
    }
}

TEST(CopyRect, LinesOutsideAFramesMemoryAreNotTouched) {
    // Without a 2-D accessor the row bytes become the data size.
    const Frame source = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 4, 3, Rec709(), Without2DAccess());
    Frame destination = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 4, 3);
    // With the data size taken as the length of one line, the second line would start where the
    // data ends. The call must return the error code instead of reading there.
    EXPECT_EQ(CopyRect(source, Rect(0, 0, 4, 3), destination, Rect(0, 0, 4, 3), 4, 3, kSettings),
              kResultNoMemoryAccess);
}

TEST(CopyRect, ThrowsForAnEmptyDestination) {
    Frame empty;
    // The destination rectangle is not empty here, so the call gets past its early return and
    // needs the frame.
    EXPECT_THROW(CopyRect(MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 2, 2), Rect(0, 0, 2, 2), empty, Rect(0, 0, 2, 2), 4,
                          3, kSettings),
                 zel::NullPtrException);
}

}  // namespace

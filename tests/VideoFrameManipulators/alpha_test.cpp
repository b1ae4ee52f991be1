// SPDX-License-Identifier: BSD-3-Clause
// Alpha operations: the bounds of non-transparent pixels in every scanned format (a single pixel,
// several, NaN and -0.0 alphas, frames wider than one scan block), the formats that are not
// scanned, inversion and opacity.
#include <cmath>
#include <limits>

#include "frame_test_support.h"

namespace {

using namespace frame_test;
using namespace VF::VideoFrameManipulators;
using zel::Rect;

// Writes an alpha sample in any of the scanned formats.
struct ScannedFormat {
    // Shown in the trace of a failing check, because every case runs once for each format.
    const char* name;
    zel::PixelFormat format;
    // Not derived from the format, so it must be kept in step with it by hand. SetSmallAlpha picks
    // the sample type from this number alone: 4 means bytes, 8 means 16-bit samples and anything
    // else means floats.
    int pixelBytes;
};

// Alpha is the last of the four samples in each of these formats, which SetSmallAlpha depends on.
// A format with alpha in front, such as ARGB, must not be added here.
const ScannedFormat kScanned[] = {
    {"BGRA 8u", zel::kPixelFormat_BGRA_4444_8u, 4},         {"VUYA 8u", zel::kPixelFormat_VUYA_4444_8u, 4},
    {"VUYA 8u 709", zel::kPixelFormat_VUYA_4444_8u_709, 4}, {"BGRA 15u", zel::kPixelFormat_BGRA_4444_15u, 8},
    {"VUYA 15u", zel::kPixelFormat_VUYA_4444_15u, 8},       {"BGRA 32f", zel::kPixelFormat_BGRA_4444_32f, 16},
    {"VUYA 32f", zel::kPixelFormat_VUYA_4444_32f, 16},      {"VUYA 32f 709", zel::kPixelFormat_VUYA_4444_32f_709, 16},
};

// The smallest non-zero alpha of the format, at picture position (x, row).
void SetSmallAlpha(const Frame& frame, const ScannedFormat& f, int x, int row) {
    // The row is turned into a memory line first, because Line() takes memory lines while the
    // cases give picture rows.
    std::uint8_t* pixel = Line(frame, MemoryLineOfRow(frame, row)) + x * f.pixelBytes;
    if (f.pixelBytes == 4) {
        pixel[3] = 1;
    } else if (f.pixelBytes == 8) {
        const std::uint16_t one = 1;
        // Alpha is the fourth 16-bit sample, at byte 3 * 2 = 6. The pixel is only a byte pointer,
        // so the value is copied in rather than written through a cast pointer.
        std::memcpy(pixel + 6, &one, 2);
    } else {
        // A subnormal is still different from zero. A scan that treated subnormals as zero would
        // miss this pixel.
        const float tiny = std::numeric_limits<float>::denorm_min();
        std::memcpy(pixel + 12, &tiny, 4);
    }
}

Rect Bounds(const Frame& frame) {
    // No case expects this rectangle, so a call that returned without writing its result would
    // fail the comparison.
    Rect bounds(-7, -7, -7, -7);
    CalculateAlphaBounds(frame, bounds);
    return bounds;
}

struct PixelsCase {
    const char* what;
    int width, height;
    std::vector<std::pair<int, int>> pixels;  // (x, row) of the non-transparent ones
    // Left, top, width and height, not two corners. Pixels (1, 1) and (3, 2) give {1, 1, 3, 2}:
    // columns 1 to 3 and rows 1 to 2.
    Rect expected;
};

TEST(CalculateAlphaBounds, EnclosesTheNonTransparentPixels) {
    // The order of the rows matters: a later row has to widen the bounds on either side without
    // narrowing them. In the 70 pixel frame, columns 3 and 66 lie far apart, and the width is 66 -
    // 3 + 1 = 64.
    const PixelsCase cases[] = {
        {"none", 5, 4, {}, {0, 0, 0, 0}},
        {"one pixel in the middle", 5, 4, {{2, 1}}, {2, 1, 1, 1}},
        {"top left corner", 5, 4, {{0, 0}}, {0, 0, 1, 1}},
        {"bottom right corner", 5, 4, {{4, 3}}, {4, 3, 1, 1}},
        {"a single-pixel frame", 1, 1, {{0, 0}}, {0, 0, 1, 1}},
        {"two corners", 5, 4, {{4, 0}, {0, 3}}, {0, 0, 5, 4}},
        {"a later row reaches further right", 5, 4, {{1, 1}, {3, 2}}, {1, 1, 3, 2}},
        {"a later row reaches further left", 5, 4, {{3, 0}, {1, 2}}, {1, 0, 3, 3}},
        {"one row with two pixels", 5, 4, {{1, 2}, {3, 2}}, {1, 2, 3, 1}},
        {"wide frame, both ends", 70, 2, {{3, 0}, {66, 1}}, {3, 0, 64, 2}},
        {"wide frame, inside one block", 70, 3, {{33, 1}, {35, 1}}, {33, 1, 3, 1}},
        {"wide frame, last column", 70, 1, {{69, 0}}, {69, 0, 1, 1}},
    };
    for (const ScannedFormat& f : kScanned) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(f.name) + ": " + c.what);
            // A new frame for each case, since pixels set by an earlier one would widen the
            // bounds. The case without pixels also relies on MakeFrame leaving every alpha at
            // zero.
            const Frame frame = MakeFrame(f.format, c.width, c.height);
            for (const auto& p : c.pixels) SetSmallAlpha(frame, f, p.first, p.second);
            EXPECT_EQ(Bounds(frame), c.expected);
        }
    }
}

TEST(CalculateAlphaBounds, ColourSamplesDoNotCount) {
    const Frame frame = MakeFrame(zel::kPixelFormat_BGRA_4444_32f, 3, 3);
    // Full colour with zero alpha. A scan that tested the whole pixel would answer (1, 1, 1, 1).
    Set(frame, 1, 1, PixelF{1.0f, 1.0f, 1.0f, 0.0f});
    EXPECT_EQ(Bounds(frame), Rect(0, 0, 0, 0));
}

struct FloatAlphaCase {
    const char* what;
    float alpha;
    // Whether a pixel with this alpha belongs to the bounds.
    bool counts;
};

TEST(CalculateAlphaBounds, FloatAlphaNaNCountsAndNegativeZeroDoesNot) {
    // The rule is "not equal to zero". A test for greater than zero would lose the NaNs and -0.5,
    // while a test of the raw bits would wrongly count -0.0, whose sign bit is set.
    const FloatAlphaCase cases[] = {
        {"+0.0", 0.0f, false},
        {"-0.0", -0.0f, false},
        {"quiet NaN", std::numeric_limits<float>::quiet_NaN(), true},
        {"negative NaN", -std::numeric_limits<float>::quiet_NaN(), true},
        {"infinity", std::numeric_limits<float>::infinity(), true},
        {"negative alpha", -0.5f, true},
        {"smallest subnormal", std::numeric_limits<float>::denorm_min(), true},
    };
    for (const zel::PixelFormat format : {zel::kPixelFormat_BGRA_4444_32f, zel::kPixelFormat_VUYA_4444_32f_709}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            const Frame frame = MakeFrame(format, 4, 3);
            Set(frame, 2, 1, PixelF{0.5f, 0.5f, 0.5f, c.alpha});
            EXPECT_EQ(Bounds(frame), c.counts ? Rect(2, 1, 1, 1) : Rect(0, 0, 0, 0));
        }
    }
}

TEST(CalculateAlphaBounds, FramesThatAreNotScannedGiveTheirBounds) {
    struct Case {
        const char* what;
        zel::PixelFormat format;
        // Left at the defaults except in the last case. That one uses a scanned format, so the
        // missing accessor is the sole reason for not scanning it.
        VF::FrameTraits traits;
    } cases[] = {
        {"4:2:2", zel::kPixelFormat_UYVY_422_8u, {}},
        {"ARGB order", zel::kPixelFormat_ARGB_4444_8u, {}},
        {"no alpha sample", zel::kPixelFormat_BGRX_4444_8u, {}},
        {"float ARGB", zel::kPixelFormat_ARGB_4444_32f, {}},
        {"no 2-D accessor", zel::kPixelFormat_BGRA_4444_8u, Without2DAccess()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The pixels are left as MakeFrame made them, with no alpha set, so a scan would find
        // nothing. The full 6 by 4 rectangle shows that the frame's bounds were returned instead.
        EXPECT_EQ(Bounds(MakeFrame(c.format, 6, 4, Rec709(), c.traits)), Rect(0, 0, 6, 4));
    }
}

TEST(CalculateAlphaBounds, ThrowsForAnEmptyFrame) {
    Rect bounds;
    EXPECT_THROW(CalculateAlphaBounds(Frame(), bounds), zel::NullPtrException);
}

// ---------------------------------------------------------------------------------------------
TEST(InvertAlpha, SubtractsAlphaFromItsMaximum) {
    const Frame eightBit = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 2, 1);
    // 255 - 0 = 255 here and 255 - 64 = 191 for the next pixel; the colour samples stay as they
    // are.
    Set(eightBit, 0, 0, Pixel8{1, 2, 3, 0});
    Set(eightBit, 1, 0, Pixel8{1, 2, 3, 64});
    InvertAlpha(eightBit);
    EXPECT_EQ(Get<Pixel8>(eightBit, 0, 0), (Pixel8{1, 2, 3, 255}));
    EXPECT_EQ(Get<Pixel8>(eightBit, 1, 0), (Pixel8{1, 2, 3, 191}));

    const Frame floats = MakeFrame(zel::kPixelFormat_VUYA_4444_32f, 1, 1);
    // The float maximum is 1, so 1 - 0.25 = 0.75. These values are exact in binary, which allows
    // an exact comparison.
    Set(floats, 0, 0, PixelF{0.1f, 0.2f, 0.3f, 0.25f});
    InvertAlpha(floats);
    EXPECT_EQ(Get<PixelF>(floats, 0, 0), (PixelF{0.1f, 0.2f, 0.3f, 0.75f}));
}

TEST(OpaqueAlpha, MakesEveryPixelOpaqueAndSaysSo) {
    const Frame frame = MakeFrame(zel::kPixelFormat_BGRA_4444_15u, 2, 2);
    const std::uint16_t pixel[4] = {100, 200, 300, 5};
    std::memcpy(Line(frame, 1) + 8, pixel, 8);
    OpaqueAlpha(frame);
    std::uint16_t after[4];
    std::memcpy(after, Line(frame, 1) + 8, 8);
    EXPECT_EQ(after[0], 100);
    EXPECT_EQ(after[2], 300);
    EXPECT_EQ(after[3], 32768);  // 15u white
    // This pixel was never written by the test, so its alpha shows that the whole frame is covered
    // and not just pixels with some alpha.
    std::memcpy(after, Line(frame, 0), 8);
    EXPECT_EQ(after[3], 32768);
    // The frame's own alpha type has to change along with the samples.
    EXPECT_EQ(frame->GetAlphaType(), 3);
}

TEST(AlphaOperations, FramesWithoutAlphaOrA2DAccessorAreLeftAlone) {
    VF::FrameTraits noAlpha;
    noAlpha.hasAlpha = false;
    for (const VF::FrameTraits& traits : {noAlpha, Without2DAccess()}) {
        const Frame frame = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 2, 1, Rec709(), traits);
        // Fills both pixels, alpha included. With alpha at 64, either operation would visibly
        // change the bytes if it ran.
        std::memset(Base(frame), 0x40, 8);
        // Differs from the 3 that OpaqueAlpha sets, so an update of the type alone would be
        // noticed too.
        frame->SetAlphaType(2);
        const std::vector<std::uint8_t> before = Bytes(frame);
        InvertAlpha(frame);
        OpaqueAlpha(frame);
        EXPECT_EQ(Bytes(frame), before);
        EXPECT_EQ(frame->GetAlphaType(), 2);
    }
    // A missing frame is not treated like a frame without alpha: it throws instead of being
    // ignored.
    EXPECT_THROW(InvertAlpha(Frame()), zel::NullPtrException);
    EXPECT_THROW(OpaqueAlpha(Frame()), zel::NullPtrException);
}

}  // namespace

// SPDX-License-Identifier: BSD-3-Clause
// The whole-frame ΔE ITP measurement in row bands: every band, whatever its height, holds exactly
// the values "deltaITP" gives with every pixel a test point, in the order of the picture's rows;
// the measurement refuses what "deltaITP" refuses.
#include <gtest/gtest.h>

#include <cstring>

#include "CSC/Scripting/ColorAccuracyObject.h"
#include "VideoFrameManipulators/frame_test_support.h"
#include "script_host.h"

namespace {

using namespace zel;
using namespace zel::scripting;
using CSC::Scripting::ColorAccuracyObject;
using frame_test::Frame;
using Band = ColorAccuracyObject::DeltaITPBand;
using Values = std::vector<float>;

constexpr unsigned int kWhite = 203;
constexpr int kWidth = 37;
// 23 rows do not divide evenly by most of the band heights tried: with 7 rows to a band they split
// into 7, 7, 7 and 2, so a short last band is covered.
constexpr int kHeight = 23;

// Samples that vary from pixel to pixel, moved by shift, in B G R A 8-bit or float.
Frame Pattern(PixelFormat format, const ColorSpace& colorSpace, int shift, int width = kWidth, int height = kHeight) {
    const Frame frame = frame_test::MakeFrame(format, width, height, colorSpace);
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) {
            // shift moves blue by itself and red by three times as much; green stays. At x = 1,
            // row = 1 a shift of 9 turns B 14, G 22, R 1 into B 23, G 22, R 28. Remainders keep
            // the values in 0 to 255, and the float format divides them by 255.
            const int b = (x * 11 + row * 3 + shift) % 256, g = (x * 5 + row * 17) % 256,
                      r = (x * row + shift * 3) % 256;
            if (format == kPixelFormat_BGRA_4444_32f)
                frame_test::Set(frame, x, row, frame_test::PixelF{b / 255.0f, g / 255.0f, r / 255.0f, 1.0f});
            else
                frame_test::Set(frame, x, row,
                                frame_test::Pixel8{std::uint8_t(b), std::uint8_t(g), std::uint8_t(r), 255});
        }
    return frame;
}

// What a script gets from "deltaITP" with every pixel a test point, top row first.
Values EveryPixelByScript(const Frame& a, const Frame& b, unsigned int white = kWhite) {
    const ScriptContextPtr context = ScriptContext::Create(0);
    const ScriptObjectPtr accuracy = script_host::Create(context, "ColorAccuracy");
    const Rect bounds = a->GetBounds();
    std::vector<unsigned int> x, y;
    // Rows outside, columns inside: pixel (column, row) lands at row * width + column, the order
    // in which the bands deliver their values. The last pixel (36, 22) is at 850.
    for (int row = 0; row < bounds.height; ++row)
        for (int column = 0; column < bounds.width; ++column) {
            x.push_back(unsigned(column));
            y.push_back(unsigned(row));
        }
    return script_host::CallAs<Values>(
        accuracy, "deltaITP",
        {MakeValue(script_host::FrameObject(context, a)), MakeValue(script_host::FrameObject(context, b)), MakeValue(x),
         MakeValue(y), MakeValue(white)});
}

// Collects one run: the returned code, the values of all bands joined together, and the bands
// themselves for checking their position and size.
struct Measured {
    int result = 0;
    Values values;
    std::vector<Band> bands;
};

Measured InBands(const Frame& a, const Frame& b, unsigned int bandRows, unsigned int white = kWhite) {
    Measured measured;
    measured.result = ColorAccuracyObject::MeasureDeltaITP(
        a, b, white,
        [&](const Band& band) {
            measured.bands.push_back(band);
            // The values are copied here because the stored Band keeps just a pointer, which the
            // tests do not follow after the callback. Nothing is locked, so the bands must arrive
            // one at a time.
            measured.values.insert(measured.values.end(), band.values, band.values + band.rows * band.width);
        },
        bandRows);
    return measured;
}

bool SameBits(const Values& a, const Values& b) {
    // Comparing bytes is stricter than ==: 0 and -0 differ, and a NaN matches itself. The sizes
    // are compared first so that memcmp does not read past the shorter list.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

TEST(DeltaITPBands, EveryBandHeightGivesTheScriptsValues) {
    const ColorSpace rec709 = frame_test::Rec709();
    const ColorSpace hlg = frame_test::Named("BT.2100 HLG RGB Full");
    const struct Pair {
        const char* name;
        Frame a, b;
    } pairs[] = {
        {"8-bit BT.709", Pattern(kPixelFormat_BGRA_4444_8u, rec709, 0), Pattern(kPixelFormat_BGRA_4444_8u, rec709, 9)},
        {"float HLG, scene referred", Pattern(kPixelFormat_BGRA_4444_32f, hlg, 0),
         Pattern(kPixelFormat_BGRA_4444_32f, hlg, 40)},
    };
    for (const Pair& pair : pairs) {
        const Values expected = EveryPixelByScript(pair.a, pair.b);
        // Without this, two refused measurements would compare as two equal empty lists; 37 * 23
        // gives 851 values.
        ASSERT_EQ(expected.size(), std::size_t(kWidth * kHeight)) << pair.name;
        // Covers single rows, a last band of one row (2 and 22), exactly the picture, more than
        // the picture, and 0, which has to be accepted and still cover every row.
        for (const unsigned int bandRows : {1u, 2u, 7u, 22u, 23u, 100u, 0u}) {
            SCOPED_TRACE(std::string(pair.name) + ", bands of " + std::to_string(bandRows));
            const Measured measured = InBands(pair.a, pair.b, bandRows);
            EXPECT_EQ(measured.result, 0);
            EXPECT_TRUE(SameBits(measured.values, expected));
            unsigned int next = 0;
            for (const Band& band : measured.bands) {
                // Each band must start where the one before ended, so there is no gap, overlap or
                // change of order; the sum after the loop shows that the last row was reached.
                EXPECT_EQ(band.top, next);
                EXPECT_EQ(band.width, unsigned(kWidth));
                next += band.rows;
            }
            EXPECT_EQ(next, unsigned(kHeight));
        }
    }
}

TEST(DeltaITPBands, RefusesWhatDeltaITPRefuses) {
    const ColorSpace rec709 = frame_test::Rec709();
    const Frame a = Pattern(kPixelFormat_BGRA_4444_8u, rec709, 0);
    // This frame agrees with the first in size and colour space and so passes the comparisons; it
    // fails at the copy, which has a result code of its own.
    VF::FrameTraits no2D;
    no2D.offers2DPixelMemoryAccess = false;
    const struct Case {
        const char* name;
        Frame b;
        unsigned int white;
        int result;
    } cases[] = {
        {"another size", Pattern(kPixelFormat_BGRA_4444_8u, rec709, 0, kWidth, kHeight - 1), kWhite, int(0xA00F000E)},
        {"colour spaces not equivalent", Pattern(kPixelFormat_BGRA_4444_8u, frame_test::PQ(), 0), kWhite,
         int(0xA00F000E)},
        {"no frame", Frame(), kWhite, int(0xA00F000E)},
        {"white of 0 (invalid settings)", Pattern(kPixelFormat_BGRA_4444_8u, rec709, 3), 0, int(0xA00F000E)},
        {"a frame that cannot be copied",
         frame_test::MakeFrame(kPixelFormat_BGRA_4444_8u, kWidth, kHeight, rec709, no2D), kWhite, int(0x80000000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Measured measured = InBands(a, c.b, 4, c.white);
        EXPECT_EQ(measured.result, c.result);
        // The callback must not have run at all, so a caller that refuses on the result has no
        // partial measurement to discard.
        EXPECT_TRUE(measured.bands.empty());
        if (!c.b.empty()) {
            EXPECT_TRUE(EveryPixelByScript(a, c.b, c.white).empty());
        }
    }
}

}  // namespace

// SPDX-License-Identifier: BSD-3-Clause
// Two profiles built to have one Guid (the red and blue colorants of one swapped) each convert as
// themselves: through the converter cache in either order, through the equivalence short-cut and
// through CopyRect's.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "CSC/ColorSpaceQueries.h"
#include "CSC/ConvertFrame.h"
#include "VF/VideoFrameManipulators.h"
#include "support/colliding_profiles.h"
#include "conversion/ConverterFactory.h"
#include "conversion/PrepareConversion.h"
#include "framelibrary.h"
#include "krow.h"

namespace {

using Pixel = std::array<float, 4>;  // B G R A
const zel::PixelFormat kFloat = zel::kPixelFormat_BGRA_4444_32f;

class CollidingIdentity : public ::testing::Test {
protected:
    static void SetUpTestSuite() { pair = new colliding_profiles::Pair(colliding_profiles::Build()); }
    static void TearDownTestSuite() { delete pair; }

    // One pixel from source into destination through a cache of its own.
    static Pixel Convert(CSC::ConverterCache& cache, const zel::ColorSpace& source, const zel::ColorSpace& destination,
                         Pixel pixel) {
        Pixel out{};
        EXPECT_EQ(CSC::ConvertFrameWithCache(cache, pixel.data(), out.data(), 1, 1, source, kFloat, 16, destination,
                                             kFloat, 16, zel::ColorManagementSettings()),
                  0);
        return out;
    }
    static void ExpectNear(const Pixel& actual, const Pixel& expected) {
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(actual[c], expected[c], 2e-4f) << "channel " << c;
    }

    static colliding_profiles::Pair* pair;
    const zel::ColorSpace srgb = *KROW::KROProfileToColorSpace(KROW::GetSRGBKroProfile());
    // Reddish: R well above B, so a swap shows.
    const Pixel reddish{0.1f, 0.3f, 0.8f, 1.0f};
    const Pixel bluish{0.8f, 0.3f, 0.1f, 1.0f};
};
colliding_profiles::Pair* CollidingIdentity::pair = nullptr;

TEST_F(CollidingIdentity, ThePairHasOneGuidAndTwoColours) {
    ASSERT_EQ(pair->original.ToGuid(), pair->swapped.ToGuid());
    EXPECT_EQ(pair->original.identifier, pair->swapped.identifier);
    EXPECT_FALSE(pair->original.SameAs(pair->swapped));
    ASSERT_TRUE(KROW::GetKROProfileFromColorSpace(pair->swapped));
    EXPECT_FALSE(
        CSC::AreColorSpacesEquivalent(pair->original, pair->swapped, kFloat, kFloat, zel::kMatchColorSpace_All));
    EXPECT_TRUE(CSC::AreColorSpacesEquivalent(pair->swapped, pair->swapped, kFloat, kFloat, zel::kMatchColorSpace_All));
}

// The cache key of either profile to sRGB is the same; each order gets each profile's colours.
TEST_F(CollidingIdentity, EachConvertsAsItselfInEitherOrder) {
    const zel::ColorSpace* orders[2][2] = {{&pair->original, &pair->swapped}, {&pair->swapped, &pair->original}};
    for (const auto& order : orders) {
        CSC::ConverterCache cache(&CSC::CreateColorSpaceConverter);
        const Pixel first = Convert(cache, *order[0], srgb, reddish);
        const Pixel second = Convert(cache, *order[1], srgb, reddish);
        EXPECT_EQ(cache.Size(), 2u);
        const Pixel& fromOriginal = order[0] == &pair->original ? first : second;
        const Pixel& fromSwapped = order[0] == &pair->original ? second : first;
        // Both profiles share their curves: the swapped one reads R as the original reads B.
        ExpectNear(fromSwapped, Convert(cache, pair->original, srgb, bluish));
        EXPECT_GT(fromOriginal[2], fromOriginal[0] + 0.3f);
        EXPECT_GT(fromSwapped[0], fromSwapped[2] + 0.3f);
    }
}

// From one into the other the colours trade places; neither the equivalence test nor the Guid
// lets the pixels through unconverted.
TEST_F(CollidingIdentity, OneIntoTheOtherSwapsRedAndBlue) {
    CSC::ConverterCache cache(&CSC::CreateColorSpaceConverter);
    ExpectNear(Convert(cache, pair->original, pair->swapped, reddish), bluish);
    ExpectNear(Convert(cache, pair->swapped, pair->original, reddish), bluish);
}

TEST_F(CollidingIdentity, CopyRectConvertsBetweenThem) {
    const zel::Rect rect{0, 0, 2, 2};
    for (const bool swappedSource : {false, true}) {
        SCOPED_TRACE(swappedSource);
        zel::InterfaceRef<zel::IVideoFrame> source, destination;
        ASSERT_EQ(VF::CreateVideoFrame(source, kFloat, 2, 2, zel::PixelAspectRatio(),
                                       swappedSource ? pair->swapped : pair->original, false, false),
                  0);
        ASSERT_EQ(VF::CreateVideoFrame(destination, kFloat, 2, 2, zel::PixelAspectRatio(),
                                       swappedSource ? pair->original : pair->swapped, false, false),
                  0);
        auto* pixels = static_cast<Pixel*>(source.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress());
        const int rowBytes = source.Query<zel::IVideoFrame2DPixelMemoryAccess>()->GetRowBytes();
        for (int line = 0; line < 2; ++line)
            for (int x = 0; x < 2; ++x)
                reinterpret_cast<Pixel*>(reinterpret_cast<std::uint8_t*>(pixels) + line * rowBytes)[x] = reddish;

        ASSERT_EQ(VF::VideoFrameManipulators::CopyRect(source, rect, destination, rect, zel::kRenderQuality_High, -1,
                                                       zel::ColorManagementSettings()),
                  0);
        const auto* out =
            static_cast<const std::uint8_t*>(destination.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress());
        const int outRowBytes = destination.Query<zel::IVideoFrame2DPixelMemoryAccess>()->GetRowBytes();
        for (int line = 0; line < 2; ++line)
            for (int x = 0; x < 2; ++x) ExpectNear(reinterpret_cast<const Pixel*>(out + line * outRowBytes)[x], bluish);
    }
}

}  // namespace

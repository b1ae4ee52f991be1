// SPDX-License-Identifier: BSD-3-Clause
// One-pixel conversions of distinct embedded profiles, as a host that opens untrusted images makes
// them: the process's converter cache stays within its capacity. Each construction costs about a
// millisecond of the colour engine's, so the run is 2.5 times the capacity; the cache's own test
// takes 20,000 distinct requests through the same eviction.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "CSC/ConvertFrame.h"
#include "conversion/ConverterCache.h"
#include "support/lcms_profiles.h"

namespace {

TEST(ConverterCacheBound, DistinctProfilesStayWithinTheDefaultCapacity) {
    ASSERT_EQ(CSC::GetConverterCacheCapacity(), CSC::kDefaultConverterCacheCapacity);
    const std::uint32_t kProfiles = 5 * CSC::kDefaultConverterCacheCapacity / 2;
    lcms_profiles::Bytes profile = lcms_profiles::Serialise(
        lcms_profiles::RGBProfile(4.3, lcms_profiles::kSRGBPrimaries, lcms_profiles::SampledSRGBCurve(256), "Camera"));
    // Four bytes no tag refers to, counted in the header's size, make each profile distinct.
    const std::size_t serial = profile.size();
    profile.resize(serial + 4, 0);
    for (int i = 0; i < 4; ++i) profile[i] = std::uint8_t(profile.size() >> (24 - 8 * i));

    const zel::ColorSpace destination = zel::ZELColorSpaceFromSDKPredefinedColorSpace("BT.709 RGB Full");
    const zel::PixelFormat format = zel::kPixelFormat_BGRA_4444_32f;
    CSC::ConverterCache& cache = CSC::ProcessConverterCache();
    std::size_t largest = 0;
    for (std::uint32_t n = 0; n < kProfiles; ++n) {
        std::memcpy(&profile[serial], &n, sizeof n);
        const zel::ColorSpace source = zel::ColorSpace::ICC(profile.data(), profile.size(), "Camera");
        float in[4] = {0.25f, 0.5f, 0.75f, 1.0f}, out[4] = {};
        zel::InterfaceRef<zel::IVideoFrame> frame;
        ASSERT_EQ(VF::CreateVideoFrame(frame, format, 1, 1, zel::PixelAspectRatio(), source, false, false), 0);
        std::memcpy(frame.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress(), in, sizeof in);
        ASSERT_EQ(CSC::ConvertFrame(frame, source, format, destination, format, zel::ColorManagementSettings()), 0)
            << n;
        std::memcpy(out, frame.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress(), sizeof out);
        ASSERT_GT(out[2], out[0]) << n;
        if (n % 64 == 0) largest = std::max(largest, cache.Size());
    }
    EXPECT_LE(largest, CSC::kDefaultConverterCacheCapacity);
    EXPECT_EQ(cache.Size(), CSC::kDefaultConverterCacheCapacity);
}

}  // namespace

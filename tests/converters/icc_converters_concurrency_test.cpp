// SPDX-License-Identifier: BSD-3-Clause
// One converter of each engine kind, run from several threads at once on their own frames: every
// thread gets the single-threaded result.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "converters/ICCToICCColorSpaceConverter.h"
#include "converters/ICCToModelColorSpaceConverter.h"
#include "converters/ModelToICCColorSpaceConverter.h"
#include "framelibrary.h"
#include "krow.h"

namespace CSC {
namespace {

using Frame = zel::InterfaceRef<zel::IVideoFrame>;
// A row is 64 pixels of 16 bytes, 1024 bytes, and a frame holds 64 * 8 * 4 = 2048 floats. The
// helpers below walk the frame as one flat array, which needs rows that follow each other without
// padding; a width whose rows were padded would need a walk by row bytes.
constexpr int kWidth = 64, kHeight = 8, kThreads = 8;

unsigned char* Base(const Frame& frame) {
    return static_cast<unsigned char*>(frame.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress());
}

Frame Pattern() {
    Frame frame;
    EXPECT_EQ(0, VF::CreateVideoFrame(frame, zel::kPixelFormat_BGRA_4444_32f, kWidth, kHeight, zel::PixelAspectRatio(),
                                      zel::ColorSpace(), false, false));
    auto* p = reinterpret_cast<float*>(Base(frame));
    // Values run from 0 to 1 in steps of 1/52. As 53 is no multiple of 4, the channels shift along
    // the frame: pixel 0 starts at 0, pixel 13 starts with 52/52 = 1 and goes on with 0.
    for (int i = 0; i < kWidth * kHeight * 4; ++i) p[i] = float(i % 53) / 52.0f;
    return frame;
}

std::vector<float> ConvertPattern(IColorSpaceConverter& converter) {
    Frame frame = Pattern();
    EXPECT_EQ(0, converter.ConvertVideoFrame(frame, nullptr));
    std::vector<float> out(std::size_t(kWidth) * kHeight * 4);
    // The base address is asked for again after the conversion, because a converter may put
    // another frame into the reference it was given.
    std::memcpy(out.data(), Base(frame), out.size() * sizeof(float));
    return out;
}

TEST(EngineConvertersConcurrency, OneConverterServesManyThreads) {
    const zel::ColorSpace srgb = *KROW::KROProfileToColorSpace(KROW::GetSRGBKroProfile());
    const zel::ColorSpace p3 = *KROW::KROProfileToColorSpace(KROW::GetImageP3KROProfile());
    const zel::ColorSpace pq = zel::ZELColorSpaceFromSDKPredefinedColorSpace("BT.2100 PQ RGB Full");
    const zel::PixelFormat f = zel::kPixelFormat_BGRA_4444_32f;
    ICCToICCColorSpaceConverter iccToIcc(ConversionRequest{srgb, f, p3, f, false, {}});
    ICCToModelColorSpaceConverter iccToModel(ConversionRequest{srgb, f, pq, f, false, zel::ColorManagementSettings()});
    ModelToICCColorSpaceConverter modelToIcc(ConversionRequest{pq, f, p3, f, false, zel::ColorManagementSettings()});
    IColorSpaceConverter* converters[] = {&iccToIcc, &iccToModel, &modelToIcc};
    for (IColorSpaceConverter* converter : converters) {
        const std::vector<float> expected = ConvertPattern(*converter);
        std::vector<std::vector<float>> results(kThreads);
        std::vector<std::thread> threads;
        // The results are sized beforehand and thread i writes element i alone, so no lock is
        // needed. The index is captured by value since the loop goes on changing it.
        for (int i = 0; i < kThreads; ++i) threads.emplace_back([&, i] { results[i] = ConvertPattern(*converter); });
        for (auto& thread : threads) thread.join();
        // Compared without tolerance: the same arithmetic on the same input must give the same
        // floats, so a difference in one bit means that the threads disturbed each other.
        for (const auto& result : results) EXPECT_EQ(expected, result);
    }
}

}  // namespace
}  // namespace CSC

// SPDX-License-Identifier: BSD-3-Clause
// Row bytes of raw buffers, over every converter kind through the buffer entry point and over the
// external-buffer calls: packed, zero (packed), padded, negative (rows to lower addresses, the
// buffer given by its first row), one side of each, and too small. Each buffer is exactly as large
// as its rows, so AddressSanitizer sees any step outside it; padding must be left as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CSC/ConvertFrame.h"
#include "VF/VideoFrameManipulators.h"
#include "framelibrary.h"
#include "krow.h"

namespace {

constexpr int kWidth = 3, kHeight = 4;
constexpr int kLine = kWidth * 16;  // float B G R A
constexpr std::uint8_t kPadding = 0x7F;
constexpr int kBadArgument = static_cast<int>(0xA00F000Eu);
constexpr int kNotAvailable = static_cast<int>(0xA00F000Cu);
const zel::PixelFormat kFloat = zel::kPixelFormat_BGRA_4444_32f;

// A caller's buffer of kHeight rows rowBytes apart (0: packed), no larger than they need.
class Rows {
public:
    explicit Rows(int rowBytes) : step_(rowBytes == 0 ? kLine : rowBytes) {
        bytes_.assign(std::size_t(std::abs(step_)) * (kHeight - 1) + std::max(kLine, std::abs(step_)), kPadding);
        if (std::abs(step_) < kLine) bytes_.resize(std::size_t(kLine) * kHeight, kPadding);
        first_ = bytes_.data() + (step_ < 0 ? std::ptrdiff_t(kHeight - 1) * -step_ : 0);
    }
    void* First() { return first_; }
    float* Row(int y) { return reinterpret_cast<float*>(first_ + std::ptrdiff_t(y) * step_); }
    void Fill(const std::vector<float>& packed) {
        for (int y = 0; y < kHeight; ++y) std::memcpy(Row(y), &packed[std::size_t(y) * kWidth * 4], kLine);
    }
    std::vector<float> Packed() {
        std::vector<float> packed(std::size_t(kWidth) * kHeight * 4);
        for (int y = 0; y < kHeight; ++y) std::memcpy(&packed[std::size_t(y) * kWidth * 4], Row(y), kLine);
        return packed;
    }
    // Every byte outside the rows' pixels still holds the padding.
    bool PaddingKept() const {
        for (std::size_t i = 0; i < bytes_.size(); ++i) {
            const std::ptrdiff_t offset = std::ptrdiff_t(i) - (first_ - bytes_.data());
            bool inRow = false;
            for (int y = 0; y < kHeight && !inRow; ++y) {
                const std::ptrdiff_t start = std::ptrdiff_t(y) * step_;
                inRow = offset >= start && offset < start + kLine;
            }
            if (!inRow && bytes_[i] != kPadding) return false;
        }
        return true;
    }
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
    int step_;
    std::vector<std::uint8_t> bytes_;
    std::uint8_t* first_ = nullptr;
};

std::vector<float> Input() {
    std::vector<float> pixels(std::size_t(kWidth) * kHeight * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = float((i * 7) % 13) / 12.0f;
    return pixels;
}

struct Kind {
    const char* name;
    zel::ColorSpace source, destination;
    bool equalRowBytesOnly;  // ICC to ICC
    int refusesEverything;   // 0, or the code the kind gives every buffer
};

std::vector<Kind> Kinds() {
    const zel::ColorSpace srgb = *KROW::KROProfileToColorSpace(KROW::GetSRGBKroProfile());
    const zel::ColorSpace p3 = *KROW::KROProfileToColorSpace(KROW::GetImageP3KROProfile());
    const zel::ColorSpace bt709 = zel::ZELColorSpaceFromSDKPredefinedColorSpace("BT.709 RGB Full");
    const zel::ColorSpace pq = zel::ZELColorSpaceFromSDKPredefinedColorSpace("BT.2100 PQ RGB Full");
    return {
        {"model to model", bt709, pq, false, 0},
        {"ICC to ICC", srgb, p3, true, 0},
        {"ICC to model", srgb, pq, false, kNotAvailable},
        {"model to ICC", pq, p3, false, kNotAvailable},
        {"OpenColorIO", zel::ColorSpace::OCIO("", "ACEScg"), zel::ColorSpace::OCIO("", "ACES2065-1"), false, 0},
    };
}

struct RowBytesCase {
    const char* name;
    int source, destination;
    bool fits;  // both can hold a line
};
const RowBytesCase kCases[] = {
    {"packed", kLine, kLine, true},
    {"zero means packed", 0, 0, true},
    {"padded", kLine + 16, kLine + 16, true},
    {"padded differently", kLine + 16, kLine + 32, true},
    {"negative", -kLine, -kLine, true},
    {"negative padded", -(kLine + 16), -(kLine + 32), true},
    {"negative source only", -(kLine + 16), kLine, true},
    {"negative destination only", kLine, -(kLine + 16), true},
    {"too small", kLine - 16, kLine - 16, false},
    {"too small negative", -(kLine - 16), -(kLine - 16), false},
    {"source too small", kLine - 4, kLine, false},
};

TEST(BufferRowBytes, EveryConverterKindWalksTheCallersRowsOrRefusesFirst) {
    const std::vector<float> input = Input();
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        std::vector<float> expected(input.size());
        const int packedResult =
            CSC::ConvertFrame(const_cast<float*>(input.data()), expected.data(), kWidth, kHeight, kind.source, kFloat,
                              kLine, kind.destination, kFloat, kLine, zel::ColorManagementSettings());
        if (kind.refusesEverything) {
            EXPECT_EQ(packedResult, kind.refusesEverything);
        } else {
            ASSERT_EQ(packedResult, 0);
            ASSERT_NE(expected, input);
        }
        for (const RowBytesCase& c : kCases) {
            SCOPED_TRACE(c.name);
            Rows source(c.source), destination(c.destination);
            source.Fill(input);
            const std::vector<std::uint8_t> sourceBefore = source.Bytes();
            const std::vector<std::uint8_t> destinationBefore = destination.Bytes();
            const int result =
                CSC::ConvertFrame(source.First(), destination.First(), kWidth, kHeight, kind.source, kFloat, c.source,
                                  kind.destination, kFloat, c.destination, zel::ColorManagementSettings());
            EXPECT_EQ(source.Bytes(), sourceBefore);  // the source is only read
            const bool converts =
                !kind.refusesEverything && c.fits && (!kind.equalRowBytesOnly || c.source == c.destination);
            if (!converts) {
                EXPECT_EQ(result, kind.refusesEverything ? kind.refusesEverything : kBadArgument);
                EXPECT_EQ(destination.Bytes(), destinationBefore);
                continue;
            }
            EXPECT_GE(result, 0);
            EXPECT_EQ(destination.Packed(), expected);
            EXPECT_TRUE(destination.PaddingKept());
        }
    }
}

// The same rows in place: one buffer, one row bytes.
TEST(BufferRowBytes, InPlaceOnEveryLayout) {
    const std::vector<float> input = Input();
    for (const Kind& kind : Kinds()) {
        if (kind.refusesEverything) continue;
        SCOPED_TRACE(kind.name);
        std::vector<float> expected(input.size());
        ASSERT_EQ(CSC::ConvertFrame(const_cast<float*>(input.data()), expected.data(), kWidth, kHeight, kind.source,
                                    kFloat, kLine, kind.destination, kFloat, kLine, zel::ColorManagementSettings()),
                  0);
        for (int rowBytes : {kLine, kLine + 16, -kLine, -(kLine + 16)}) {
            SCOPED_TRACE(rowBytes);
            Rows rows(rowBytes);
            rows.Fill(input);
            EXPECT_GE(CSC::ConvertFrame(rows.First(), rows.First(), kWidth, kHeight, kind.source, kFloat, rowBytes,
                                        kind.destination, kFloat, rowBytes, zel::ColorManagementSettings()),
                      0);
            EXPECT_EQ(rows.Packed(), expected);
            EXPECT_TRUE(rows.PaddingKept());
        }
    }
}

// LoadExternal and StoreExternal with a buffer described in full walk it either way; the forms
// with a plain row-bytes argument keep refusing rows to lower addresses.
TEST(BufferRowBytes, ExternalBuffersWalkTheCallersRows) {
    const std::vector<float> input = Input();
    for (const RowBytesCase& c : kCases) {
        SCOPED_TRACE(c.name);
        zel::InterfaceRef<zel::IVideoFrame> frame;
        ASSERT_EQ(VF::CreateVideoFrame(frame, kFloat, kWidth, kHeight, zel::PixelAspectRatio(), zel::ColorSpace(),
                                       false, false),
                  0);
        auto* base = static_cast<std::uint8_t*>(frame.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress());
        const int frameRowBytes = frame.Query<zel::IVideoFrame2DPixelMemoryAccess>()->GetRowBytes();
        auto frameLine = [&](int y) { return reinterpret_cast<float*>(base + std::ptrdiff_t(y) * frameRowBytes); };
        const bool usable = c.fits;

        Rows loaded(c.source);
        loaded.Fill(input);
        VF::VideoFrameManipulators::LoadExternal(frame, {loaded.First(), kWidth, kHeight, c.source});
        for (int y = 0; y < kHeight; ++y)
            EXPECT_EQ(std::memcmp(frameLine(y), &input[std::size_t(y) * kWidth * 4], kLine) == 0, usable) << y;

        Rows stored(c.destination);
        const std::vector<std::uint8_t> before = stored.Bytes();
        for (int y = 0; y < kHeight; ++y) std::memcpy(frameLine(y), &input[std::size_t(y) * kWidth * 4], kLine);
        VF::VideoFrameManipulators::StoreExternal(frame, {stored.First(), kWidth, kHeight, c.destination});
        const bool storable = c.destination == 0 || std::abs(c.destination) >= kLine;
        if (storable) {
            EXPECT_EQ(stored.Packed(), input);
            EXPECT_TRUE(stored.PaddingKept());
        } else {
            EXPECT_EQ(stored.Bytes(), before);
        }
        if (c.destination < 0) {
            Rows refused(c.destination);
            const std::vector<std::uint8_t> untouched = refused.Bytes();
            VF::VideoFrameManipulators::StoreExternal(frame, refused.First(), kWidth, kHeight, c.destination);
            EXPECT_EQ(refused.Bytes(), untouched);
        }
    }
}

}  // namespace

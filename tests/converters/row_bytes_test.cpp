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
    // offset: bytes the rows lie past the allocation's alignment (a first row that splits floats).
    explicit Rows(int rowBytes, int offset = 0) : step_(rowBytes == 0 ? kLine : rowBytes) {
        bytes_.assign(
            std::size_t(offset) + std::size_t(std::abs(step_)) * (kHeight - 1) + std::max(kLine, std::abs(step_)),
            kPadding);
        if (std::abs(step_) < kLine) bytes_.resize(std::size_t(offset) + std::size_t(kLine) * kHeight, kPadding);
        first_ = bytes_.data() + offset + (step_ < 0 ? std::ptrdiff_t(kHeight - 1) * -step_ : 0);
    }
    void* First() { return first_; }
    // Bytes, not floats: a row may lie off a float's alignment.
    std::uint8_t* Row(int y) { return first_ + std::ptrdiff_t(y) * step_; }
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
    bool equalRowBytesOnly;            // ICC to ICC
    int refusesEverything;             // 0, or the code the kind gives every buffer
    bool convertsSplitFloats = false;  // rows or a first row off 4-byte boundaries
};

std::vector<Kind> Kinds() {
    const zel::ColorSpace srgb = *KROW::KROProfileToColorSpace(KROW::GetSRGBKroProfile());
    const zel::ColorSpace p3 = *KROW::KROProfileToColorSpace(KROW::GetImageP3KROProfile());
    const zel::ColorSpace bt709 = zel::ZELColorSpaceFromSDKPredefinedColorSpace("BT.709 RGB Full");
    const zel::ColorSpace pq = zel::ZELColorSpaceFromSDKPredefinedColorSpace("BT.2100 PQ RGB Full");
    return {
        {"model to model", bt709, pq, false, 0, true},
        {"ICC to ICC", srgb, p3, true, 0},
        {"ICC to model", srgb, pq, false, kNotAvailable},
        {"model to ICC", pq, p3, false, kNotAvailable},
        {"OpenColorIO", zel::ColorSpace::OCIO("", "ACEScg"), zel::ColorSpace::OCIO("", "ACES2065-1"), false, 0},
    };
}

// The kind's result on packed rows, the reference for every other layout.
int ConvertPacked(const Kind& kind, const std::vector<float>& input, std::vector<float>& output) {
    output.assign(input.size(), 0.0f);
    return CSC::ConvertFrame(const_cast<float*>(input.data()), output.data(), kWidth, kHeight, kind.source, kFloat,
                             kLine, kind.destination, kFloat, kLine, zel::ColorManagementSettings());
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
        std::vector<float> expected;
        const int packedResult = ConvertPacked(kind, input, expected);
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
        std::vector<float> expected;
        ASSERT_EQ(ConvertPacked(kind, input, expected), 0);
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

// Float rows that split floats: row bytes not a multiple of 4, or a first row off a 4-byte
// boundary. Model to model converts them to the floats of aligned rows; every other kind converts
// them so too or refuses before the destination is touched. A float read or written at such an
// address is what UndefinedBehaviorSanitizer fails this test for.
struct SplitFloatsCase {
    const char* name;
    int source, destination;              // row bytes
    int sourceOffset, destinationOffset;  // bytes past a 16-byte boundary
    bool inPlace;                         // the source's rows are the destination
};
const SplitFloatsCase kSplitFloatsCases[] = {
    {"row bytes 2 past whole floats", kLine + 2, kLine + 2, 0, 0, false},
    {"row bytes 1 and 3 past", kLine + 1, kLine + 3, 0, 0, false},
    {"negative row bytes 2 past", -(kLine + 2), -(kLine + 2), 0, 0, false},
    {"destination row bytes only", kLine, kLine + 6, 0, 0, false},
    {"first rows 1 and 3 bytes off", kLine, kLine, 1, 3, false},
    {"packed rows 2 bytes off", 0, 0, 2, 2, false},
    {"source 1 byte off only", kLine + 16, kLine + 16, 1, 0, false},
    {"destination 2 bytes off only, negative", -kLine, -kLine, 0, 2, false},
    {"in place, row bytes 2 past", kLine + 2, kLine + 2, 0, 0, true},
    {"in place, 1 byte off, negative", -(kLine + 16), -(kLine + 16), 1, 1, true},
};

TEST(BufferRowBytes, RowsThatSplitFloatsConvertAsAlignedOnesOrAreRefusedFirst) {
    const std::vector<float> input = Input();
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        std::vector<float> expected;
        const int packedResult = ConvertPacked(kind, input, expected);
        for (const SplitFloatsCase& c : kSplitFloatsCases) {
            SCOPED_TRACE(c.name);
            Rows source(c.source, c.sourceOffset), separate(c.destination, c.destinationOffset);
            Rows& destination = c.inPlace ? source : separate;
            source.Fill(input);
            const std::vector<std::uint8_t> destinationBefore = destination.Bytes();
            const int result =
                CSC::ConvertFrame(source.First(), destination.First(), kWidth, kHeight, kind.source, kFloat, c.source,
                                  kind.destination, kFloat, c.destination, zel::ColorManagementSettings());
            if (kind.refusesEverything) {
                EXPECT_EQ(result, packedResult);
            } else if (kind.convertsSplitFloats) {
                EXPECT_EQ(result, 0);
            }
            if (result < 0) {
                EXPECT_EQ(destination.Bytes(), destinationBefore);
                continue;
            }
            EXPECT_EQ(destination.Packed(), expected);
            EXPECT_TRUE(destination.PaddingKept());
        }
    }
}

// The external-buffer calls take such rows too (the renderer reads and writes them bytewise).
TEST(BufferRowBytes, ExternalBuffersOfRowsThatSplitFloats) {
    const std::vector<float> input = Input();
    for (const SplitFloatsCase& c : kSplitFloatsCases) {
        if (c.inPlace) continue;
        SCOPED_TRACE(c.name);
        zel::InterfaceRef<zel::IVideoFrame> frame;
        ASSERT_EQ(VF::CreateVideoFrame(frame, kFloat, kWidth, kHeight, zel::PixelAspectRatio(), zel::ColorSpace(),
                                       false, false),
                  0);
        Rows loaded(c.source, c.sourceOffset);
        loaded.Fill(input);
        VF::VideoFrameManipulators::LoadExternal(frame, {loaded.First(), kWidth, kHeight, c.source});
        Rows stored(c.destination, c.destinationOffset);
        VF::VideoFrameManipulators::StoreExternal(frame, {stored.First(), kWidth, kHeight, c.destination});
        EXPECT_EQ(stored.Packed(), input);
        EXPECT_TRUE(stored.PaddingKept());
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

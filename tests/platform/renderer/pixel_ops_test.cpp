// The small operations: cross-dissolve, clipping, copies, transient buffers, alpha, flip, DV.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "renderer.h"

namespace {

constexpr int kBGRA8 = 0x004, kBGRX8 = 0x00C, kBGRA15 = 0x044, kBGRA32 = 0x104, kARGB8 = 0x1004, kUYVY = 0x40D;

TEST(RendererCrossDissolve, HalfWayBetweenBlackAndWhiteRoundsUp) {
    const std::vector<std::uint8_t> black(8, 0), white(8, 255);
    std::vector<std::uint8_t> out(8, 1);
    ASSERT_EQ(IR_CrossDissolve(black.data(), 8, kBGRA8, white.data(), 8, kBGRA8, out.data(), 8, kBGRA8, 2, 1, 0.5f, 4), 0);
    EXPECT_EQ(out, std::vector<std::uint8_t>(8, 128));
    // 15u and float in their own sample types.
    const std::vector<std::uint16_t> a = {0, 100, 32768, 7}, b = {32768, 101, 0, 7};
    std::vector<std::uint16_t> c(4);
    ASSERT_EQ(IR_CrossDissolve(a.data(), 8, kBGRA15, b.data(), 8, kBGRA15, c.data(), 8, kBGRA15, 1, 1, 0.5f, 4), 0);
    EXPECT_EQ(c, (std::vector<std::uint16_t>{16384, 101, 16384, 7}));
    const std::vector<float> fa = {0.0f, 1.0f, -1.0f, 0.5f}, fb = {1.0f, 3.0f, 1.0f, 0.5f};
    std::vector<float> fc(4);
    ASSERT_EQ(IR_CrossDissolve(fa.data(), 16, kBGRA32, fb.data(), 16, kBGRA32, fc.data(), 16, kBGRA32, 1, 1, 0.25f, 4), 0);
    EXPECT_EQ(fc, (std::vector<float>{0.25f, 1.5f, -0.5f, 0.5f}));
}

// Every pair of 8-bit codes, and 16-bit codes across their range, half way and a quarter of the
// way: the blend rounded half up, in every sample position of a long row (vector and scalar parts).
TEST(RendererCrossDissolve, IntegerBlendsRoundHalfUpForEveryCode) {
    for (const float amount : {0.5f, 0.25f}) {
        std::vector<std::uint8_t> a, b;
        for (int x = 0; x < 256; ++x)
            for (int y = 0; y < 256; ++y) a.push_back(std::uint8_t(x)), b.push_back(std::uint8_t(y));
        std::vector<std::uint8_t> out(a.size());
        const int width = int(a.size() / 4);
        ASSERT_EQ(IR_CrossDissolve(a.data(), 0, kBGRA8, b.data(), 0, kBGRA8, out.data(), 0, kBGRA8, width, 1, amount, 4),
                  0);
        for (std::size_t i = 0; i < a.size(); ++i) {
            const int expected = amount == 0.5f ? (a[i] + b[i] + 1) / 2 : (3 * a[i] + b[i] + 2) / 4;
            ASSERT_EQ(out[i], expected) << int(a[i]) << " " << int(b[i]) << " at " << amount;
        }

        std::vector<std::uint16_t> a16, b16;
        for (int x = 0; x < 65536; x += 257)
            for (int y = 0; y < 65536; y += 251) a16.push_back(std::uint16_t(x)), b16.push_back(std::uint16_t(y));
        a16.resize(a16.size() / 4 * 4), b16.resize(a16.size());
        std::vector<std::uint16_t> out16(a16.size());
        ASSERT_EQ(IR_CrossDissolve(a16.data(), 0, kBGRA15, b16.data(), 0, kBGRA15, out16.data(), 0, kBGRA15,
                                   int(a16.size() / 4), 1, amount, 4),
                  0);
        for (std::size_t i = 0; i < a16.size(); ++i) {
            const long expected = amount == 0.5f ? (long(a16[i]) + b16[i] + 1) / 2 : (3L * a16[i] + b16[i] + 2) / 4;
            ASSERT_EQ(out16[i], expected) << a16[i] << " " << b16[i] << " at " << amount;
        }
    }
}

TEST(RendererCrossDissolve, LineByLineWithStridesAndZeroRowBytesForOneLine) {
    // Three lines 0, 1, 2 of a frame; the blend of lines 0 and 2 written to line 1 (deinterlacing).
    std::vector<std::uint8_t> frame = {10, 10, 10, 10, 99, 99, 99, 99, 30, 30, 30, 30};
    ASSERT_EQ(IR_CrossDissolve(frame.data(), 8, kBGRA8, frame.data() + 8, 8, kBGRA8, frame.data() + 4, 8, kBGRA8, 1, 1,
                               0.5f, 4),
              0);
    EXPECT_EQ(frame[4], 20);
    ASSERT_EQ(IR_CrossDissolve(frame.data(), 0, kBGRA8, frame.data() + 8, 0, kBGRA8, frame.data() + 4, 0, kBGRA8, 1, 1,
                               0.5f, 4),
              0);
    // Packed 4:2:2 blends its bytes.
    const std::vector<std::uint8_t> p = {16, 16, 16, 16}, q = {240, 235, 240, 235};
    std::vector<std::uint8_t> r(4);
    ASSERT_EQ(IR_CrossDissolve(p.data(), 4, kUYVY, q.data(), 4, kUYVY, r.data(), 4, kUYVY, 2, 1, 0.5f, 4), 0);
    EXPECT_EQ(r, (std::vector<std::uint8_t>{128, 126, 128, 126}));
}

TEST(RendererCrossDissolve, MixedFormatsBlendInTheDestinationsModel) {
    const std::vector<std::uint8_t> a = {0, 0, 0, 255};
    const std::vector<float> b = {1.0f, 1.0f, 1.0f, 1.0f};
    std::vector<float> out(4);
    ASSERT_EQ(IR_CrossDissolve(a.data(), 4, kBGRA8, b.data(), 16, kBGRA32, out.data(), 16, kBGRA32, 1, 1, 0.5f, 4), 0);
    EXPECT_EQ(out, (std::vector<float>{0.5f, 0.5f, 0.5f, 1.0f}));
    // BGRX: alpha ignored, written opaque.
    const std::vector<std::uint8_t> x1 = {0, 0, 0, 0}, x2 = {100, 100, 100, 0};
    std::vector<std::uint8_t> x3(4);
    ASSERT_EQ(IR_CrossDissolve(x1.data(), 4, kBGRX8, x2.data(), 4, kBGRX8, x3.data(), 4, kBGRX8, 1, 1, 0.5f, 4), 0);
    EXPECT_EQ(x3, (std::vector<std::uint8_t>{50, 50, 50, 255}));
    EXPECT_EQ(IR_CrossDissolve(a.data(), 4, 0x7777, b.data(), 16, kBGRA32, out.data(), 16, kBGRA32, 1, 1, 0.5f, 4), -16);
    EXPECT_LT(IR_CrossDissolve(nullptr, 4, kBGRA8, b.data(), 16, kBGRA32, out.data(), 16, kBGRA32, 1, 1, 0.5f, 4), 0);
}

TEST(RendererClip, AddressOfAPixel) {
    std::vector<std::uint8_t> buffer(1000);
    void* p = nullptr;
    ASSERT_EQ(IR_ClipBufferToRect(buffer.data(), 100, kBGRA32, 3, 2, &p), 0);
    EXPECT_EQ(p, buffer.data() + 2 * 100 + 3 * 16);
    ASSERT_EQ(IR_ClipBufferToRect(buffer.data(), 100, kARGB8, 0, 0, &p), 0);
    EXPECT_EQ(p, buffer.data());
    ASSERT_EQ(IR_ClipBufferToRect(buffer.data(), 100, kUYVY, 4, 1, &p), 0);
    EXPECT_EQ(p, buffer.data() + 100 + 8);
    EXPECT_LT(IR_ClipBufferToRect(buffer.data(), 100, kUYVY, 3, 1, &p), 0);  // inside a pixel pair
    EXPECT_LT(IR_ClipBufferToRect(buffer.data(), 100, kBGRA8, -1, 0, &p), 0);
    EXPECT_LT(IR_ClipBufferToRect(nullptr, 100, kBGRA8, 0, 0, &p), 0);
    EXPECT_LT(IR_ClipBufferToRect(buffer.data(), 100, kBGRA8, 0, 0, nullptr), 0);
    EXPECT_EQ(IR_ClipBufferToRect(buffer.data(), 100, 0x7777, 0, 0, &p), -16);
}

TEST(RendererMemory, CopyMemoryAndTransientBlocks) {
    std::vector<std::uint8_t> a = {1, 2, 3, 4, 5, 6};
    IR_CopyMemory(a.data() + 1, a.data(), 4);  // overlapping
    EXPECT_EQ(a, (std::vector<std::uint8_t>{1, 1, 2, 3, 4, 6}));
    IR_CopyMemory(nullptr, a.data(), 4);
    void* handle = nullptr;
    std::uintptr_t second = 0;
    void* block = IR_AllocateTransientMemoryBlock(100, &handle, &second);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u);
    EXPECT_EQ(std::vector<std::uint8_t>(static_cast<std::uint8_t*>(block), static_cast<std::uint8_t*>(block) + 100),
              std::vector<std::uint8_t>(100, 0));
    IR_FreeTransientMemoryBlock(handle, second);
    EXPECT_EQ(IR_AllocateTransientMemoryBlock(0, &handle, &second), nullptr);
    EXPECT_EQ(IR_AllocateTransientMemoryBlock(10, nullptr, &second), nullptr);
}

TEST(RendererMemory, TransientPixelBuffers) {
    for (int format : {kBGRA8, kBGRA32, kUYVY, kARGB8}) {
        SCOPED_TRACE(format);
        void *handle = nullptr, *pixels = nullptr, *second = nullptr;
        int rowBytes = 0;
        ASSERT_EQ(IR_AllocateTransientPixelBuffer(format, 7, 3, &handle, &pixels, &rowBytes, &second), 0);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pixels) % 16, 0u);
        EXPECT_EQ(rowBytes % 16, 0);
        EXPECT_GE(rowBytes, format == kUYVY ? 16 : format == kBGRA32 ? 112 : 28);
        const auto* bytes = static_cast<const std::uint8_t*>(pixels);
        EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + rowBytes * 3), std::vector<std::uint8_t>(rowBytes * 3, 0));
        IR_FreeTransientPixelBuffer(format, handle, second);
    }
    void *handle = nullptr, *pixels = nullptr, *second = nullptr;
    int rowBytes = 0;
    EXPECT_EQ(IR_AllocateTransientPixelBuffer(0x7777, 4, 4, &handle, &pixels, &rowBytes, &second), -16);
    EXPECT_LT(IR_AllocateTransientPixelBuffer(kBGRA8, 0, 4, &handle, &pixels, &rowBytes, &second), 0);
    EXPECT_LT(IR_AllocateTransientPixelBuffer(kBGRA8, 4, -1, &handle, &pixels, &rowBytes, &second), 0);
    EXPECT_LT(IR_AllocateTransientPixelBuffer(kBGRA32, 1 << 30, 4, &handle, &pixels, &rowBytes, &second), 0);
    EXPECT_EQ(pixels, nullptr);
}

TEST(RendererAlpha, InvertAlphaInEachSampleType) {
    std::vector<std::uint8_t> p = {1, 2, 3, 0, 4, 5, 6, 200};
    ASSERT_EQ(IR_InvertAlpha(p.data(), 8, p.data(), 8, kBGRA8, 2, 1), 0);
    EXPECT_EQ(p, (std::vector<std::uint8_t>{1, 2, 3, 255, 4, 5, 6, 55}));
    std::vector<std::uint8_t> argb = {10, 1, 2, 3}, out(4);
    ASSERT_EQ(IR_InvertAlpha(argb.data(), 4, out.data(), 4, kARGB8, 1, 1), 0);
    EXPECT_EQ(out, (std::vector<std::uint8_t>{245, 1, 2, 3}));
    std::vector<std::uint16_t> w = {1, 2, 3, 8192};
    ASSERT_EQ(IR_InvertAlpha(w.data(), 8, w.data(), 8, kBGRA15, 1, 1), 0);
    EXPECT_EQ(w[3], 24576);
    std::vector<float> f = {0.1f, 0.2f, 0.3f, 0.25f};
    ASSERT_EQ(IR_InvertAlpha(f.data(), 16, f.data(), 16, kBGRA32, 1, 1), 0);
    EXPECT_EQ(f, (std::vector<float>{0.1f, 0.2f, 0.3f, 0.75f}));
    EXPECT_LT(IR_InvertAlpha(nullptr, 16, f.data(), 16, kBGRA32, 1, 1), 0);
    EXPECT_EQ(IR_InvertAlpha(f.data(), 16, f.data(), 16, 0x7777, 1, 1), -16);
}

TEST(RendererAlpha, CopyAndSetAlpha) {
    const std::vector<std::uint8_t> src = {1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<std::uint8_t> dst(8);
    ASSERT_EQ(IR_CopyAndSetAlpha(src.data(), 8, dst.data(), 8, kBGRA8, 2, 1, 1.0f), 0);
    EXPECT_EQ(dst, (std::vector<std::uint8_t>{1, 2, 3, 255, 5, 6, 7, 255}));
    ASSERT_EQ(IR_CopyAndSetAlpha(src.data(), 8, dst.data(), 8, kBGRA8, 2, 1, 0.5f), 0);
    EXPECT_EQ(dst[3], 128);
    std::vector<float> f = {0.1f, 0.2f, 0.3f, 0.25f};
    ASSERT_EQ(IR_CopyAndSetAlpha(f.data(), 16, f.data(), 16, kBGRA32, 1, 1, 1.0f), 0);
    EXPECT_EQ(f[3], 1.0f);
    // A format without alpha copies its pixels unchanged.
    const std::vector<std::uint8_t> uyvy = {1, 2, 3, 4};
    std::vector<std::uint8_t> copy(4);
    ASSERT_EQ(IR_CopyAndSetAlpha(uyvy.data(), 4, copy.data(), 4, kUYVY, 2, 1, 0.0f), 0);
    EXPECT_EQ(copy, uyvy);
    std::vector<std::uint8_t> padded = {1, 2, 3, 0};
    ASSERT_EQ(IR_CopyAndSetAlpha(padded.data(), 4, padded.data(), 4, kBGRX8, 1, 1, 0.0f), 0);
    EXPECT_EQ(padded[3], 255);
}

TEST(RendererFlip, ReversesTheLines) {
    std::vector<std::uint8_t> frame = {1, 1, 1, 1, 2, 2, 2, 2, 0, 0, 3, 3, 3, 3, 4, 4, 4, 4, 0, 0,
                                       5, 5, 5, 5, 6, 6, 6, 6, 0, 0};
    ASSERT_EQ(IR_FlipInPlace(frame.data(), 10, 2, 3, kBGRA8), 0);
    EXPECT_EQ(frame, (std::vector<std::uint8_t>{5, 5, 5, 5, 6, 6, 6, 6, 0, 0, 3, 3, 3, 3, 4, 4, 4, 4, 0, 0,
                                                1, 1, 1, 1, 2, 2, 2, 2, 0, 0}));
    // A wide line goes through the swap in pieces.
    const int width = 2000;
    std::vector<std::uint8_t> wide(std::size_t(width) * 16 * 2);
    for (std::size_t i = 0; i < wide.size(); ++i) wide[i] = std::uint8_t(i % 251);
    const std::vector<std::uint8_t> original = wide;
    ASSERT_EQ(IR_FlipInPlace(wide.data(), width * 16, width, 2, kBGRA32), 0);
    EXPECT_TRUE(std::equal(original.begin(), original.begin() + width * 16, wide.begin() + width * 16));
    EXPECT_LT(IR_FlipInPlace(nullptr, 10, 2, 3, kBGRA8), 0);
    EXPECT_LT(IR_FlipInPlace(frame.data(), 4, 2, 3, kBGRA8), 0);
    EXPECT_EQ(IR_FlipInPlace(frame.data(), 10, 2, 0, kBGRA8), 0);
}

TEST(RendererDV, MergesAreNotSupportedAndLeaveTheDestination) {
    std::vector<std::uint8_t> a(64, 1), b(64, 2), d(64, 3);
    EXPECT_EQ(IR_MergeDV(a.data(), b.data(), d.data(), d.size(), 4), kIRErrorUnsupportedFormat);
    EXPECT_EQ(IR_MergeDVCPRO(a.data(), b.data(), d.data(), kBGRA8, 4), kIRErrorUnsupportedFormat);
    EXPECT_EQ(d, std::vector<std::uint8_t>(64, 3));
}

}  // namespace

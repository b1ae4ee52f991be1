// SPDX-License-Identifier: BSD-3-Clause
// The small operations: cross-dissolve (two lines, and three in one pass; through the caches and
// with streaming stores), clipping, copies, transient buffers, alpha, flip, DV.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "renderer.h"
#include "renderer/renderer_internal.h"

namespace {

// Exercises the renderer's small pixel operations on hand-made buffers, comparing results with
// literal bytes or with integer arithmetic written out in the test. The three-line blend is
// additionally held to a reference built from two plain cross-dissolves, with cached and with
// streaming stores. Stores are switched through ScopedStreamingSpan, which changes a setting that
// outlives a single call and puts the default back on scope exit. Success is 0 and failures are
// negative, with -16 expected for an unknown format code; several tests also check that refused
// calls leave their outputs as they were.
constexpr int kBGRA8 = 0x004, kBGRX8 = 0x00C, kBGRA15 = 0x044, kBGRA32 = 0x104, kARGB8 = 0x1004, kUYVY = 0x40D;

TEST(RendererCrossDissolve, HalfWayBetweenBlackAndWhiteRoundsUp) {
    const std::vector<std::uint8_t> black(8, 0), white(8, 255);
    std::vector<std::uint8_t> out(8, 1);
    // Half way between 0 and 255 is 127.5, and (0 + 255 + 1) / 2 gives 128. Alpha is blended like
    // the colours.
    ASSERT_EQ(IR_CrossDissolve(black.data(), 8, kBGRA8, white.data(), 8, kBGRA8, out.data(), 8, kBGRA8, 2, 1, 0.5f, 4),
              0);
    EXPECT_EQ(out, std::vector<std::uint8_t>(8, 128));
    // 15u and float in their own sample types.
    const std::vector<std::uint16_t> a = {0, 100, 32768, 7}, b = {32768, 101, 0, 7};
    std::vector<std::uint16_t> c(4);
    ASSERT_EQ(IR_CrossDissolve(a.data(), 8, kBGRA15, b.data(), 8, kBGRA15, c.data(), 8, kBGRA15, 1, 1, 0.5f, 4), 0);
    // The second sample is the tie: 100 and 101 meet at 100.5, which goes up to 101. Equal inputs,
    // 7 and 7, must come back unchanged.
    EXPECT_EQ(c, (std::vector<std::uint16_t>{16384, 101, 16384, 7}));
    const std::vector<float> fa = {0.0f, 1.0f, -1.0f, 0.5f}, fb = {1.0f, 3.0f, 1.0f, 0.5f};
    std::vector<float> fc(4);
    ASSERT_EQ(IR_CrossDissolve(fa.data(), 16, kBGRA32, fb.data(), 16, kBGRA32, fc.data(), 16, kBGRA32, 1, 1, 0.25f, 4),
              0);
    // A quarter of the way is first + (second - first) / 4, so 1 and 3 give 1.5. The values are
    // exact in binary, which is why plain equality works here.
    EXPECT_EQ(fc, (std::vector<float>{0.25f, 1.5f, -0.5f, 0.5f}));
}

// Every pair of 8-bit codes, and 16-bit codes across their range, half way and a quarter of the
// way: the blend rounded half up, in every sample position of a long row (vector and scalar parts).
TEST(RendererCrossDissolve, IntegerBlendsRoundHalfUpForEveryCode) {
    // Both amounts are exact in binary, so the expected values can be computed in integers without
    // any tolerance.
    for (const float amount : {0.5f, 0.25f}) {
        std::vector<std::uint8_t> a, b;
        for (int x = 0; x < 256; ++x)
            for (int y = 0; y < 256; ++y) a.push_back(std::uint8_t(x)), b.push_back(std::uint8_t(y));
        std::vector<std::uint8_t> out(a.size());
        // The 65536 samples are treated as one row of 16384 four-channel pixels; pixel meaning is
        // irrelevant, since the channels blend alike.
        const int width = int(a.size() / 4);
        ASSERT_EQ(
            IR_CrossDissolve(a.data(), 0, kBGRA8, b.data(), 0, kBGRA8, out.data(), 0, kBGRA8, width, 1, amount, 4), 0);
        for (std::size_t i = 0; i < a.size(); ++i) {
            // Adding half the divisor before the division rounds half up. For a quarter, 0 and 2
            // give (0 + 2 + 2) / 4 = 1, the exact value being 0.5.
            const int expected = amount == 0.5f ? (a[i] + b[i] + 1) / 2 : (3 * a[i] + b[i] + 2) / 4;
            ASSERT_EQ(out[i], expected) << int(a[i]) << " " << int(b[i]) << " at " << amount;
        }

        std::vector<std::uint16_t> a16, b16;
        // Steps of 257 reach 65535 exactly (255 * 257), so one input covers both ends of the
        // range; steps of 251 give the other a different pattern of low bits.
        for (int x = 0; x < 65536; x += 257)
            for (int y = 0; y < 65536; y += 251) a16.push_back(std::uint16_t(x)), b16.push_back(std::uint16_t(y));
        // A row holds whole pixels, so the sample count is cut to a multiple of four, and both
        // inputs must keep the same length.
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
    // With four bytes to a line, row bytes of 8 would step over every second line. Only one line
    // is processed here, so the stride is not used to reach another.
    ASSERT_EQ(IR_CrossDissolve(frame.data(), 8, kBGRA8, frame.data() + 8, 8, kBGRA8, frame.data() + 4, 8, kBGRA8, 1, 1,
                               0.5f, 4),
              0);
    // (10 + 30 + 1) / 2 is 20 in integers, and the 99 that was there must be gone.
    EXPECT_EQ(frame[4], 20);
    // Row bytes of 0 are accepted because a single line needs no step to a next one. Other tests
    // here rely on this for their one-row calls.
    ASSERT_EQ(IR_CrossDissolve(frame.data(), 0, kBGRA8, frame.data() + 8, 0, kBGRA8, frame.data() + 4, 0, kBGRA8, 1, 1,
                               0.5f, 4),
              0);
    // Packed 4:2:2 blends its bytes.
    const std::vector<std::uint8_t> p = {16, 16, 16, 16}, q = {240, 235, 240, 235};
    std::vector<std::uint8_t> r(4);
    ASSERT_EQ(IR_CrossDissolve(p.data(), 4, kUYVY, q.data(), 4, kUYVY, r.data(), 4, kUYVY, 2, 1, 0.5f, 4), 0);
    // 16 and 240 give 257 / 2 = 128, and 16 and 235 give 252 / 2 = 126.
    EXPECT_EQ(r, (std::vector<std::uint8_t>{128, 126, 128, 126}));
}

TEST(RendererCrossDissolve, MixedFormatsBlendInTheDestinationsModel) {
    const std::vector<std::uint8_t> a = {0, 0, 0, 255};
    const std::vector<float> b = {1.0f, 1.0f, 1.0f, 1.0f};
    std::vector<float> out(4);
    // The 8-bit source is brought to float first: 0 becomes 0.0 and alpha 255 becomes 1.0, so the
    // colours meet at 0.5 and alpha stays 1.0.
    ASSERT_EQ(IR_CrossDissolve(a.data(), 4, kBGRA8, b.data(), 16, kBGRA32, out.data(), 16, kBGRA32, 1, 1, 0.5f, 4), 0);
    EXPECT_EQ(out, (std::vector<float>{0.5f, 0.5f, 0.5f, 1.0f}));
    // BGRX: alpha ignored, written opaque.
    const std::vector<std::uint8_t> x1 = {0, 0, 0, 0}, x2 = {100, 100, 100, 0};
    std::vector<std::uint8_t> x3(4);
    // Both sources carry 0 in the fourth byte, so a blend of those bytes would give 0 instead of
    // the required 255.
    ASSERT_EQ(IR_CrossDissolve(x1.data(), 4, kBGRX8, x2.data(), 4, kBGRX8, x3.data(), 4, kBGRX8, 1, 1, 0.5f, 4), 0);
    EXPECT_EQ(x3, (std::vector<std::uint8_t>{50, 50, 50, 255}));
    EXPECT_EQ(IR_CrossDissolve(a.data(), 4, 0x7777, b.data(), 16, kBGRA32, out.data(), 16, kBGRA32, 1, 1, 0.5f, 4),
              -16);
    EXPECT_LT(IR_CrossDissolve(nullptr, 4, kBGRA8, b.data(), 16, kBGRA32, out.data(), 16, kBGRA32, 1, 1, 0.5f, 4), 0);
}

// ---------------------------------------------------------------------------------------------
// Half-way blends go past the caches for destinations that span at least the streaming span;
// lowered to one byte, every destination does.
class ScopedStreamingSpan {
public:
    // The threshold is set by a free function rather than passed to the blends, so it holds for
    // every later call until it is set again.
    explicit ScopedStreamingSpan(bool streaming) {
        ir_detail::UseStreamingStoresFrom(streaming ? 1 : ir_detail::kDefaultStreamingSpan);
    }
    // Being a destructor, this also runs when a failed ASSERT returns early from the test. It sets
    // the default and not the previous value, so nested scopes would end the outer one's setting
    // too.
    ~ScopedStreamingSpan() { ir_detail::UseStreamingStoresFrom(ir_detail::kDefaultStreamingSpan); }
    // A copy would reset the threshold when it was destroyed, while the original was still in
    // scope.
    ScopedStreamingSpan(const ScopedStreamingSpan&) = delete;
    ScopedStreamingSpan& operator=(const ScopedStreamingSpan&) = delete;
};

// The three-line blend rounds like the two blends it stands for: integers ((first + second + 1) / 2
// + centre + 1) / 2, for every pair of 8-bit codes and 16-bit codes across their range; floats
// t = first + (second - first) / 2, then t + (centre - t) / 2, with their two roundings.
TEST(RendererCrossDissolveNeighbours, RoundsEachHalfWayBlendForEveryCode) {
    for (const bool streaming : {false, true}) {
        SCOPED_TRACE(streaming ? "streaming stores" : "cached stores");
        // The object needs its name: an unnamed temporary would be destroyed at the end of the
        // statement and the blends below would run with the default span.
        const ScopedStreamingSpan span(streaming);
        std::vector<std::uint8_t> a, b, c;
        for (int x = 0; x < 256; ++x)
            for (int y = 0; y < 256; ++y)
                a.push_back(std::uint8_t(x)), b.push_back(std::uint8_t(y)),
                    c.push_back(std::uint8_t(x * 7 + y * 3 + 1));
        // The centre samples come from a formula that wraps to eight bits, so each pair of first
        // and second meets one centre value and the centres vary along the row.
        std::vector<std::uint8_t> out(a.size());
        ASSERT_EQ(
            IR_CrossDissolveNeighbours(a.data(), b.data(), c.data(), 0, out.data(), 0, kBGRA8, int(a.size() / 4), 1),
            0);
        // Rounding happens twice and must not be merged into one step. For 0, 1 and centre 0 the
        // first blend gives 1 and the second (1 + 0 + 1) / 2 = 1, although the exact value 0.25
        // would round to 0.
        for (std::size_t i = 0; i < a.size(); ++i)
            ASSERT_EQ(out[i], ((a[i] + b[i] + 1) / 2 + c[i] + 1) / 2)
                << int(a[i]) << " " << int(b[i]) << " " << int(c[i]);

        std::vector<std::uint16_t> a16, b16, c16;
        for (int x = 0; x < 65536; x += 257)
            for (int y = 0; y < 65536; y += 251)
                a16.push_back(std::uint16_t(x)), b16.push_back(std::uint16_t(y)),
                    c16.push_back(std::uint16_t(x * 7 + y * 3 + 1));
        // The loops make 256 * 262 = 67072 samples, a multiple of eight. Dropping one pixel leaves
        // 67068, four samples beyond a multiple of eight.
        a16.resize(a16.size() / 4 * 4 - 4), b16.resize(a16.size()),
            c16.resize(a16.size());  // a partial vector at the end
        std::vector<std::uint16_t> out16(a16.size());
        ASSERT_EQ(IR_CrossDissolveNeighbours(a16.data(), b16.data(), c16.data(), 0, out16.data(), 0, kBGRA15,
                                             int(a16.size() / 4), 1),
                  0);
        for (std::size_t i = 0; i < a16.size(); ++i)
            ASSERT_EQ(out16[i], ((long(a16[i]) + b16[i] + 1) / 2 + c16[i] + 1) / 2) << a16[i] << " " << b16[i];

        // first, second, centre, result. The last row: the first blend is a tie that rounds to even
        // (1), and so is the second, where the filter's exact value 1 + 3/4 ulp would round up.
        const float ulp = std::nextafter(1.0f, 2.0f) - 1.0f;
        // In the second row t is 0.125, and 0.125 + (1 - 0.125) / 2 is 0.5625. In the fifth, 1e30
        // and -1e30 must cancel to exactly 0.
        const float table[][4] = {
            {0.0f, 1.0f, 0.0f, 0.25f},   {0.0f, 0.25f, 1.0f, 0.5625f}, {-1.0f, 3.0f, 2.0f, 1.5f},
            {8.0f, -8.0f, -2.0f, -1.0f}, {1e30f, -1e30f, 0.0f, 0.0f},  {1.0f, 1.0f + ulp, 1.0f + ulp, 1.0f},
        };
        constexpr int kSamples = 4 * 11;  // two vectors of eight samples and a remainder
        std::vector<float> fa(kSamples), fb(kSamples), fc(kSamples), fout(kSamples);
        // The table has six rows and a pixel four channels, so the cases drift across the channels
        // and each row is tried in two of them.
        for (int i = 0; i < kSamples; ++i) fa[i] = table[i % 6][0], fb[i] = table[i % 6][1], fc[i] = table[i % 6][2];
        ASSERT_EQ(
            IR_CrossDissolveNeighbours(fa.data(), fb.data(), fc.data(), 0, fout.data(), 0, kBGRA32, kSamples / 4, 1),
            0);
        for (int i = 0; i < kSamples; ++i) EXPECT_EQ(fout[i], table[i % 6][3]) << "sample " << i;
    }
}

// Lines of pseudo-random samples of a format (floats finite, so that every result compares).
std::vector<std::uint8_t> RandomLines(int format, std::size_t bytes, unsigned seed) {
    // The seed fixes the sequence, so a failing combination of format and width can be reproduced
    // by running it again.
    std::mt19937 random(seed);
    std::vector<std::uint8_t> lines(bytes);
    // The bit 0x100 is set in the float codes, as in 0x104. Raw random bytes would produce NaNs
    // there, and a NaN never compares equal.
    if ((format & 0x100) != 0) {
        std::uniform_real_distribution<float> value(-2.0f, 3.0f);
        for (std::size_t i = 0; i + 4 <= bytes; i += 4) {
            const float v = value(random);
            // Copying the bytes stores the float in a byte buffer without an ill-typed pointer
            // access.
            std::memcpy(&lines[i], &v, 4);
        }
    } else {
        for (auto& byte : lines) byte = std::uint8_t(random());
    }
    return lines;
}

// Every format, widths of whole vectors, remainders and more than one scratch chunk, destinations
// on and off 16-byte boundaries, lines walked down through memory: the three-line blend is the two
// cross-dissolves through the caches, bit for bit, and the cross-dissolve half way is the same
// with and without streaming stores. Nothing past a line is written.
TEST(RendererCrossDissolveNeighbours, AreTheTwoCrossDissolvesInEveryFormat) {
    const int formats[] = {
        kBGRA8, kARGB8,           kBGRX8, kBGRA15, kIRFormat_ARGB_15u, kBGRA32, kIRFormat_VUYA_32f, kIRFormat_VUYA_8u,
        kUYVY,  kIRFormat_RGB_10u};
    constexpr int kLines = 5, kOut = 3;  // out line y from source lines 4 - y, 2 - y and 3 - y
    constexpr std::uint8_t kUntouched = 0xEE;
    for (const int format : formats) {
        for (const int width : {1, 2, 3, 7, 8, 9, 33, 300}) {
            for (const int offset : {0, 4}) {
                SCOPED_TRACE(testing::Message() << "format " << format << ", width " << width << ", offset " << offset);
                // In packed 4:2:2 two pixels share four bytes and an odd width still needs the
                // whole last pair: width 7 takes (7 + 1) / 2 * 4 = 16 bytes.
                const int lineSize = format == kUYVY                                     ? (width + 1) / 2 * 4
                                     : format == kBGRA15 || format == kIRFormat_ARGB_15u ? width * 8
                                     : (format & 0x100) != 0                             ? width * 16
                                                                                         : width * 4;
                // The line is rounded up to 16 bytes and another 16 are added, so there is always
                // a gap that shows a write past the line: 12 bytes become a stride of 32.
                const int rowBytes = (lineSize + 15) / 16 * 16 + 16;
                const std::vector<std::uint8_t> source =
                    RandomLines(format, std::size_t(rowBytes) * kLines, unsigned(format * 1000 + width));
                // Processing starts at the last line in memory and uses negative row bytes, so
                // moving to the next line means subtracting a stride.
                const std::uint8_t* top = source.data() + std::ptrdiff_t(kLines - 1) * rowBytes;

                // The reference, a line at a time through a scratch line, with the caches.
                std::vector<std::uint8_t> expected(std::size_t(rowBytes) * kOut + 16, kUntouched);
                std::vector<std::uint8_t> scratch(static_cast<std::size_t>(rowBytes));
                for (int y = 0; y < kOut; ++y) {
                    // For y = 0 the outer lines are 4 and 2 and the centre is 3. The result goes
                    // to memory line kOut - 1 - y = 2, as in the bottom-up calls below.
                    const std::uint8_t* first = top - std::ptrdiff_t(y) * rowBytes;
                    ASSERT_EQ(IR_CrossDissolve(first, 0, format, first - 2 * rowBytes, 0, format, scratch.data(), 0,
                                               format, width, 1, 0.5f, 4),
                              0);
                    ASSERT_EQ(IR_CrossDissolve(scratch.data(), 0, format, first - rowBytes, 0, format,
                                               expected.data() + offset + std::ptrdiff_t(kOut - 1 - y) * rowBytes, 0,
                                               format, width, 1, 0.5f, 4),
                              0);
                }
                // The plain dissolve of the outer lines is recorded before any ScopedStreamingSpan
                // exists in this test, so it is made with the default threshold.
                std::vector<std::uint8_t> dissolved(expected.size(), kUntouched);
                ASSERT_EQ(IR_CrossDissolve(top, -rowBytes, format, top - 2 * rowBytes, -rowBytes, format,
                                           dissolved.data() + offset + std::ptrdiff_t(kOut - 1) * rowBytes, -rowBytes,
                                           format, width, kOut, 0.5f, 4),
                          0);

                for (const bool streaming : {false, true}) {
                    SCOPED_TRACE(streaming ? "streaming stores" : "cached stores");
                    const ScopedStreamingSpan span(streaming);
                    std::vector<std::uint8_t> out(expected.size(), kUntouched);
                    ASSERT_EQ(IR_CrossDissolveNeighbours(top, top - 2 * rowBytes, top - rowBytes, -rowBytes,
                                                         out.data() + offset + std::ptrdiff_t(kOut - 1) * rowBytes,
                                                         -rowBytes, format, width, kOut),
                              0);
                    // The whole buffers are compared, gaps and tail included, so a stray write
                    // shows up as a lost 0xEE.
                    EXPECT_EQ(out, expected);
                    // Without refilling, bytes left by the previous call could hide pixels that
                    // the next one fails to write.
                    std::fill(out.begin(), out.end(), kUntouched);
                    ASSERT_EQ(IR_CrossDissolve(top, -rowBytes, format, top - 2 * rowBytes, -rowBytes, format,
                                               out.data() + offset + std::ptrdiff_t(kOut - 1) * rowBytes, -rowBytes,
                                               format, width, kOut, 0.5f, 4),
                              0);
                    EXPECT_EQ(out, dissolved);
                }
            }
        }
    }
}

TEST(RendererCrossDissolveNeighbours, RefusesWhatItCannotBlend) {
    std::vector<std::uint8_t> line(64, 1), out(64, 7);
    const std::uint8_t* l = line.data();
    // Four BGRA pixels are 16 bytes, so row bytes of 16 are exactly enough and the format is the
    // only thing wrong in this call.
    EXPECT_EQ(IR_CrossDissolveNeighbours(l, l, l, 16, out.data(), 16, 0x7777, 4, 1), -16);
    EXPECT_EQ(IR_CrossDissolveNeighbours(nullptr, l, l, 16, out.data(), 16, kBGRA8, 4, 1), kIRErrorBadArgument);
    EXPECT_EQ(IR_CrossDissolveNeighbours(l, nullptr, l, 16, out.data(), 16, kBGRA8, 4, 1), kIRErrorBadArgument);
    EXPECT_EQ(IR_CrossDissolveNeighbours(l, l, nullptr, 16, out.data(), 16, kBGRA8, 4, 1), kIRErrorBadArgument);
    EXPECT_EQ(IR_CrossDissolveNeighbours(l, l, l, 16, nullptr, 16, kBGRA8, 4, 1), kIRErrorBadArgument);
    // Lines closer together than a line is long, in the sources or the destination.
    EXPECT_EQ(IR_CrossDissolveNeighbours(l, l, l, 8, out.data(), 16, kBGRA8, 4, 2), kIRErrorBadArgument);
    // Negative row bytes are allowed in themselves; it is their size, 8 against a line of 16, that
    // makes the lines overlap.
    EXPECT_EQ(IR_CrossDissolveNeighbours(l, l, l, 16, out.data(), -8, kBGRA8, 4, 2), kIRErrorBadArgument);
    EXPECT_EQ(IR_CrossDissolveNeighbours(l, l, l, 16, out.data(), 16, kBGRA8, -1, 1), kIRErrorBadArgument);
    EXPECT_EQ(IR_CrossDissolveNeighbours(l, l, l, 16, out.data(), 16, kBGRA8, 4, -1), kIRErrorBadArgument);
    // An empty area is a success with nothing to do, unlike a negative width or height.
    EXPECT_EQ(IR_CrossDissolveNeighbours(l, l, l, 16, out.data(), 16, kBGRA8, 4, 0), 0);
    EXPECT_EQ(IR_CrossDissolveNeighbours(l, l, l, 16, out.data(), 16, kBGRA8, 0, 4), 0);
    // One check covers all the calls above: neither the refused nor the empty ones may have
    // changed a byte.
    EXPECT_EQ(out, std::vector<std::uint8_t>(64, 7));
}

TEST(RendererClip, AddressOfAPixel) {
    std::vector<std::uint8_t> buffer(1000);
    void* p = nullptr;
    // The address is y * rowBytes + x * bytes per pixel, here 2 * 100 + 3 * 16 = 248 bytes into
    // the buffer.
    ASSERT_EQ(IR_ClipBufferToRect(buffer.data(), 100, kBGRA32, 3, 2, &p), 0);
    EXPECT_EQ(p, buffer.data() + 2 * 100 + 3 * 16);
    ASSERT_EQ(IR_ClipBufferToRect(buffer.data(), 100, kARGB8, 0, 0, &p), 0);
    EXPECT_EQ(p, buffer.data());
    // Pixel 4 begins the third pair of four bytes, hence 8 bytes into the line.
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
    // Copying forward byte by byte would read bytes it had just written and spread the first 1
    // over the range; the copy has to behave like memmove.
    IR_CopyMemory(a.data() + 1, a.data(), 4);  // overlapping
    EXPECT_EQ(a, (std::vector<std::uint8_t>{1, 1, 2, 3, 4, 6}));
    // There is no result to check: the call passes if it returns without touching the null
    // destination.
    IR_CopyMemory(nullptr, a.data(), 4);
    void* handle = nullptr;
    std::uintptr_t second = 0;
    // The block is released through the handle and the second value, not through its address, so a
    // caller has to keep both.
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
        // These are the smallest sizes that hold 7 pixels: four pairs of 4 bytes, 7 * 16 = 112, or
        // 7 * 4 = 28. With the multiple of 16 required above, 28 really means at least 32.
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
    // 2^30 pixels of 16 bytes need 2^34 bytes a line, which a 32-bit int for the row bytes cannot
    // hold, so the request must fail rather than wrap.
    EXPECT_LT(IR_AllocateTransientPixelBuffer(kBGRA32, 1 << 30, 4, &handle, &pixels, &rowBytes, &second), 0);
    // None of the four failed calls may store a pointer, so a caller that starts from null still
    // has null.
    EXPECT_EQ(pixels, nullptr);
}

TEST(RendererAlpha, InvertAlphaInEachSampleType) {
    std::vector<std::uint8_t> p = {1, 2, 3, 0, 4, 5, 6, 200};
    // Source and destination are the same buffer, so working in place has to be supported. Alpha
    // 200 becomes 255 - 200 = 55.
    ASSERT_EQ(IR_InvertAlpha(p.data(), 8, p.data(), 8, kBGRA8, 2, 1), 0);
    EXPECT_EQ(p, (std::vector<std::uint8_t>{1, 2, 3, 255, 4, 5, 6, 55}));
    std::vector<std::uint8_t> argb = {10, 1, 2, 3}, out(4);
    ASSERT_EQ(IR_InvertAlpha(argb.data(), 4, out.data(), 4, kARGB8, 1, 1), 0);
    // In ARGB the alpha is the first byte: 255 - 10 = 245, and the three after it are copied.
    EXPECT_EQ(out, (std::vector<std::uint8_t>{245, 1, 2, 3}));
    std::vector<std::uint16_t> w = {1, 2, 3, 8192};
    ASSERT_EQ(IR_InvertAlpha(w.data(), 8, w.data(), 8, kBGRA15, 1, 1), 0);
    // Full scale for 15u samples is 32768, not 65535, so 8192 turns into 32768 - 8192 = 24576.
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
    // 0.5 * 255 is 127.5, which rounds up to 128.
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
    // The requested alpha of 0 is ignored for BGRX and the fourth byte is written opaque, as in
    // the cross-dissolve.
    ASSERT_EQ(IR_CopyAndSetAlpha(padded.data(), 4, padded.data(), 4, kBGRX8, 1, 1, 0.0f), 0);
    EXPECT_EQ(padded[3], 255);
}

TEST(RendererFlip, ReversesTheLines) {
    std::vector<std::uint8_t> frame = {1, 1, 1, 1, 2, 2, 2, 2, 0, 0, 3, 3, 3, 3, 4,
                                       4, 4, 4, 0, 0, 5, 5, 5, 5, 6, 6, 6, 6, 0, 0};
    // Each line is 8 bytes of pixels in a stride of 10. With three lines the outer two change
    // places and the middle one stays.
    ASSERT_EQ(IR_FlipInPlace(frame.data(), 10, 2, 3, kBGRA8), 0);
    EXPECT_EQ(frame, (std::vector<std::uint8_t>{5, 5, 5, 5, 6, 6, 6, 6, 0, 0, 3, 3, 3, 3, 4,
                                                4, 4, 4, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 0, 0}));
    // A wide line goes through the swap in pieces.
    const int width = 2000;
    std::vector<std::uint8_t> wide(std::size_t(width) * 16 * 2);
    // A line is 32000 bytes, which is not a multiple of 251, so the two lines differ at every
    // position and an unswapped piece cannot pass unnoticed.
    for (std::size_t i = 0; i < wide.size(); ++i) wide[i] = std::uint8_t(i % 251);
    const std::vector<std::uint8_t> original = wide;
    ASSERT_EQ(IR_FlipInPlace(wide.data(), width * 16, width, 2, kBGRA32), 0);
    EXPECT_TRUE(std::equal(original.begin(), original.begin() + width * 16, wide.begin() + width * 16));
    EXPECT_LT(IR_FlipInPlace(nullptr, 10, 2, 3, kBGRA8), 0);
    // Two pixels need 8 bytes, so a stride of 4 is refused.
    EXPECT_LT(IR_FlipInPlace(frame.data(), 4, 2, 3, kBGRA8), 0);
    EXPECT_EQ(IR_FlipInPlace(frame.data(), 10, 2, 0, kBGRA8), 0);
}

TEST(RendererDV, MergesAreNotSupportedAndLeaveTheDestination) {
    std::vector<std::uint8_t> a(64, 1), b(64, 2), d(64, 3);
    EXPECT_EQ(IR_MergeDV(a.data(), b.data(), d.data(), d.size(), 4), kIRErrorUnsupportedFormat);
    EXPECT_EQ(IR_MergeDVCPRO(a.data(), b.data(), d.data(), kBGRA8, 4), kIRErrorUnsupportedFormat);
    // The destination still holds its own value, not either source's, so a caller cannot mistake
    // the refusal for a partial merge.
    EXPECT_EQ(d, std::vector<std::uint8_t>(64, 3));
}

}  // namespace

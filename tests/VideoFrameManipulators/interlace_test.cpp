// SPDX-License-Identifier: BSD-3-Clause
// Deinterlacing and the vertical filter, line by line: the table of averaged lines and edge copies
// for even and odd heights, the filter on 2, 3 and 4 lines and on every sample of wide frames (into
// another frame and into itself), and the frames they must leave alone (bytes per pixel 0, fewer
// than two lines, mismatched destinations).
#include <type_traits>

#include "frame_test_support.h"

namespace {

using namespace frame_test;
using namespace VF::VideoFrameManipulators;

// What a memory line holds afterwards: kept, a copy of line a, or the blend of lines a and b.
struct LineIs {
    enum Kind { kKept, kCopy, kBlend } kind;
    int a, b;
};
constexpr LineIs kKept{LineIs::kKept, 0, 0};
constexpr LineIs Copy(int a) { return {LineIs::kCopy, a, 0}; }
constexpr LineIs Blend(int a, int b) { return {LineIs::kBlend, a, b}; }

// Line k, column i: a value whose blends with others of the frame are exact in float and round
// half up in 8 bits.
std::uint8_t Value8(int line, int i) { return std::uint8_t(7 + 37 * line + 3 * i); }

struct DeinterlaceCase {
    const char* what;
    int field;  // 0 keeps lines 0, 2, 4 ...; 1 keeps lines 1, 3, 5 ...
    std::vector<LineIs> lines;
};

const DeinterlaceCase kDeinterlaceCases[] = {
    {"2 lines, even kept", 0, {kKept, Copy(0)}},
    {"2 lines, odd kept", 1, {Copy(1), kKept}},
    {"3 lines, even kept", 0, {kKept, Blend(0, 2), kKept}},
    {"3 lines, odd kept", 1, {Copy(1), kKept, Copy(1)}},
    {"4 lines, even kept", 0, {kKept, Blend(0, 2), kKept, Copy(2)}},
    {"4 lines, odd kept", 1, {Copy(1), kKept, Blend(1, 3), kKept}},
    {"5 lines, even kept", 0, {kKept, Blend(0, 2), kKept, Blend(2, 4), kKept}},
    {"5 lines, odd kept", 1, {Copy(1), kKept, Blend(1, 3), kKept, Copy(3)}},
    {"6 lines, odd kept", 1, {Copy(1), kKept, Blend(1, 3), kKept, Blend(3, 5), kKept}},
};

TEST(DeinterlaceVideoFrame, RebuildsTheOtherFieldLineByLine8Bit) {
    for (const auto& c : kDeinterlaceCases) {
        SCOPED_TRACE(c.what);
        const int height = int(c.lines.size());
        const Frame frame = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 3, height);
        for (int line = 0; line < height; ++line)
            for (int i = 0; i < 12; ++i) Line(frame, line)[i] = Value8(line, i);
        frame->SetFieldType(zel::kFieldType_LowerFirst);
        DeinterlaceVideoFrame(frame, c.field);
        for (int line = 0; line < height; ++line) {
            const LineIs& is = c.lines[std::size_t(line)];
            for (int i = 0; i < 12; ++i) {
                const int expected = is.kind == LineIs::kKept   ? Value8(line, i)
                                     : is.kind == LineIs::kCopy ? Value8(is.a, i)
                                                                : (Value8(is.a, i) + Value8(is.b, i) + 1) / 2;
                ASSERT_EQ(Line(frame, line)[i], expected) << "line " << line << " byte " << i;
            }
        }
        EXPECT_EQ(frame->GetFieldType(), zel::kFieldType_Progressive);
    }
}

TEST(DeinterlaceVideoFrame, RebuildsTheOtherFieldLineByLineFloat) {
    for (const auto& c : kDeinterlaceCases) {
        SCOPED_TRACE(c.what);
        const int height = int(c.lines.size());
        const Frame frame = MakeFrame(zel::kPixelFormat_BGRA_4444_32f, 2, height);
        const auto value = [](int line, int i) { return 0.125f * float(line) + 0.01f * float(i); };
        for (int line = 0; line < height; ++line)
            for (int i = 0; i < 8; ++i) reinterpret_cast<float*>(Line(frame, line))[i] = value(line, i);
        DeinterlaceVideoFrame(frame, c.field);
        for (int line = 0; line < height; ++line) {
            const LineIs& is = c.lines[std::size_t(line)];
            for (int i = 0; i < 8; ++i) {
                const float expected = is.kind == LineIs::kKept   ? value(line, i)
                                       : is.kind == LineIs::kCopy ? value(is.a, i)
                                                                  : 0.5f * (value(is.a, i) + value(is.b, i));
                EXPECT_FLOAT_EQ(reinterpret_cast<const float*>(Line(frame, line))[i], expected) << line;
            }
        }
    }
}

// Frames whose bytes per pixel is 0 and frames of one line have no lines to rebuild: nothing
// changes, and (under AddressSanitizer) nothing outside them is read.
TEST(DeinterlaceVideoFrame, LeavesFramesWithoutLinesToRebuildAlone) {
    struct Case {
        const char* what;
        zel::PixelFormat format;
        int width, height, field;
    } cases[] = {
        {"bytes per pixel 0", zel::kPixelFormat_V210_422_10u, 48, 4, 0},
        {"one line, kept field on the second line", zel::kPixelFormat_BGRA_4444_8u, 4, 1, 1},
        {"one line, kept field on the first line", zel::kPixelFormat_BGRA_4444_8u, 4, 1, 0},
        {"one float line", zel::kPixelFormat_BGRA_4444_32f, 4, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Frame frame = MakeFrame(c.format, c.width, c.height);
        std::memset(Base(frame), 0x5A, frame.Query<zel::IVideoFrameMemoryAccess>()->GetDataSize());
        frame->SetFieldType(zel::kFieldType_UpperFirst);
        const std::vector<std::uint8_t> before = Bytes(frame);
        DeinterlaceVideoFrame(frame, c.field);
        EXPECT_EQ(Bytes(frame), before);
        EXPECT_EQ(frame->GetFieldType(), zel::kFieldType_UpperFirst);
    }
}

TEST(DeinterlaceVideoFrame, NeedsBothAccessors) {
    EXPECT_THROW(DeinterlaceVideoFrame(Frame(), 0), zel::NullPtrException);
    for (const bool memory : {false, true}) {
        VF::FrameTraits traits;
        traits.offersMemoryAccess = memory;
        traits.offers2DPixelMemoryAccess = !memory;
        EXPECT_THROW(DeinterlaceVideoFrame(MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 2, 4, Rec709(), traits), 0),
                     zel::NullPtrException);
    }
}

// ---------------------------------------------------------------------------------------------
struct ConvolveCase {
    const char* what;
    std::vector<float> source;  // one value a line
    std::vector<float> expected;
};

// Inner lines: 1/4, 1/2, 1/4 of their neighbours and themselves; the edges: 1/2 and 1/2.
TEST(VerticalConvolve, FiltersEachLineWithItsNeighbours) {
    const ConvolveCase cases[] = {
        {"2 lines: both the average", {0.0f, 1.0f}, {0.5f, 0.5f}},
        {"3 lines", {0.0f, 1.0f, 0.0f}, {0.5f, 0.5f, 0.5f}},
        {"3 lines, a ramp", {0.0f, 0.25f, 1.0f}, {0.125f, 0.375f, 0.625f}},
        {"4 lines, an impulse", {0.0f, 1.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.25f, 0.0f}},
        {"5 lines, a step", {0.0f, 0.0f, 1.0f, 1.0f, 1.0f}, {0.0f, 0.25f, 0.75f, 1.0f, 1.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int height = int(c.source.size());
        const Frame source = MakeFrame(zel::kPixelFormat_BGRA_4444_32f, 3, height);
        const Frame destination = MakeFrame(zel::kPixelFormat_BGRA_4444_32f, 3, height);
        for (int line = 0; line < height; ++line)
            for (int i = 0; i < 12; ++i) reinterpret_cast<float*>(Line(source, line))[i] = c.source[std::size_t(line)];
        VerticalConvolve(source, destination);
        for (int line = 0; line < height; ++line)
            for (int i = 0; i < 12; ++i)
                EXPECT_FLOAT_EQ(reinterpret_cast<const float*>(Line(destination, line))[i],
                                c.expected[std::size_t(line)])
                    << line;
    }
}

TEST(VerticalConvolve, RoundsEachBlendIn8Bits) {
    const Frame source = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 1, 3);
    const Frame destination = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 1, 3);
    const std::uint8_t lines[3][4] = {{0, 10, 255, 1}, {1, 11, 0, 2}, {2, 12, 255, 4}};
    for (int line = 0; line < 3; ++line) std::memcpy(Line(source, line), lines[line], 4);
    VerticalConvolve(source, destination);
    // Each blend of two codes is (a + b + 1) / 2; the middle line blends the outer two first.
    const std::uint8_t expected[3][4] = {{1, 11, 128, 2}, {1, 11, 128, 3}, {2, 12, 128, 3}};
    for (int line = 0; line < 3; ++line)
        for (int i = 0; i < 4; ++i) EXPECT_EQ(Line(destination, line)[i], expected[line][i]) << line << " " << i;
}

// The filter as it is defined, one half-way blend at a time on memory lines: D[H - 1] := m(S[H - 1],
// S[H - 2]); for k from H - 1 down to 2, D[k - 1] := m(m(S[k], S[k - 2]), S[k - 1]); D[0] := m(S[1],
// S[0]). With source and destination the same lines, each blend reads what the ones before wrote.
template <class T>
T HalfWay(T x, T y) {
    if constexpr (std::is_floating_point_v<T>)
        return x + 0.5f * (y - x);
    else
        return T((std::uint32_t(x) + std::uint32_t(y) + 1) >> 1);
}
template <class T>
void ConvolveByBlends(const std::vector<std::vector<T>>& s, std::vector<std::vector<T>>& d) {
    const std::size_t h = s.size(), n = s[0].size();
    for (std::size_t i = 0; i < n; ++i) d[h - 1][i] = HalfWay(s[h - 1][i], s[h - 2][i]);
    for (std::size_t k = h - 1; k >= 2; --k)
        for (std::size_t i = 0; i < n; ++i) d[k - 1][i] = HalfWay(HalfWay(s[k][i], s[k - 2][i]), s[k - 1][i]);
    for (std::size_t i = 0; i < n; ++i) d[0][i] = HalfWay(s[1][i], s[0][i]);
}

template <class T>
std::vector<std::vector<T>> Samples(const Frame& frame) {
    const zel::Rect bounds = frame->GetBounds();
    std::vector<std::vector<T>> lines(std::size_t(bounds.height), std::vector<T>(std::size_t(bounds.width) * 4));
    for (int line = 0; line < bounds.height; ++line)
        std::memcpy(lines[std::size_t(line)].data(), Line(frame, line), lines[0].size() * sizeof(T));
    return lines;
}

// Every sample of wide frames (whole vectors of samples and a remainder on each line), rows with
// and without padding, against the blends one at a time; into another frame and into itself.
template <class T>
void CheckConvolveAgainstBlends(zel::PixelFormat format, T (*value)(int line, int i)) {
    struct Case {
        const char* what;
        int width, height, rowPadding;
        bool inPlace;
    } cases[] = {
        {"2 lines", 37, 2, 0, false},       {"3 lines", 37, 3, 0, false},
        {"7 lines", 37, 7, 0, false},       {"7 lines, padded rows", 37, 7, 4, false},
        {"one pixel wide", 1, 6, 0, false}, {"64 pixels wide", 64, 5, 0, false},
        {"into itself", 37, 7, 0, true},    {"into itself, padded rows", 21, 6, 4, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VF::FrameTraits traits;
        traits.rowPaddingBytes = c.rowPadding;
        const Frame source = MakeFrame(format, c.width, c.height, Rec709(), traits);
        for (int line = 0; line < c.height; ++line)
            for (int i = 0; i < 4 * c.width; ++i) reinterpret_cast<T*>(Line(source, line))[i] = value(line, i);
        const Frame destination = c.inPlace ? source : MakeFrame(format, c.width, c.height, Rec709(), traits);
        const std::vector<std::vector<T>> before = Samples<T>(source);
        std::vector<std::vector<T>> expected = before;
        if (c.inPlace)
            ConvolveByBlends(expected, expected);
        else
            ConvolveByBlends(before, expected);
        VerticalConvolve(source, destination);
        const std::vector<std::vector<T>> got = Samples<T>(destination);
        for (int line = 0; line < c.height; ++line)
            for (int i = 0; i < 4 * c.width; ++i)
                ASSERT_EQ(got[std::size_t(line)][std::size_t(i)], expected[std::size_t(line)][std::size_t(i)])
                    << "line " << line << " sample " << i;
    }
}

TEST(VerticalConvolve, EverySampleIsTheBlendsOneAtATime) {
    {
        SCOPED_TRACE("8-bit");
        CheckConvolveAgainstBlends<std::uint8_t>(zel::kPixelFormat_BGRA_4444_8u, [](int line, int i) {
            return std::uint8_t((line * 89 + i * 7 + (i * i) % 13) % 256);
        });
    }
    {
        SCOPED_TRACE("16-bit");
        CheckConvolveAgainstBlends<std::uint16_t>(zel::kPixelFormat_BGRA_4444_15u, [](int line, int i) {
            return std::uint16_t((line * 20011 + i * 2749 + (i * i) % 97) % 65536);
        });
    }
    {
        SCOPED_TRACE("float");
        // Values whose blends round (odd multiples of the last place) and that leave [0, 1].
        CheckConvolveAgainstBlends<float>(zel::kPixelFormat_BGRA_4444_32f, [](int line, int i) {
            return float((line * 7 + i * 3) % 23 - 5) * 0.3f + float(i % 5) * 1e-7f;
        });
    }
}

TEST(VerticalConvolve, LeavesFramesItCannotFilterAlone) {
    struct Case {
        const char* what;
        zel::PixelFormat sourceFormat, destinationFormat;
        int width, sourceHeight, destinationHeight;
    } cases[] = {
        {"bytes per pixel 0", zel::kPixelFormat_V210_422_10u, zel::kPixelFormat_V210_422_10u, 48, 4, 4},
        {"one line", zel::kPixelFormat_BGRA_4444_8u, zel::kPixelFormat_BGRA_4444_8u, 4, 1, 1},
        {"a shorter destination", zel::kPixelFormat_BGRA_4444_8u, zel::kPixelFormat_BGRA_4444_8u, 4, 6, 3},
        {"a destination of larger pixels", zel::kPixelFormat_BGRA_4444_8u, zel::kPixelFormat_BGRA_4444_32f, 4, 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Frame source = MakeFrame(c.sourceFormat, c.width, c.sourceHeight);
        std::memset(Base(source), 0x66, source.Query<zel::IVideoFrameMemoryAccess>()->GetDataSize());
        const Frame destination = MakeFrame(c.destinationFormat, c.width, c.destinationHeight);
        const std::vector<std::uint8_t> before = Bytes(destination);
        VerticalConvolve(source, destination);
        EXPECT_EQ(Bytes(destination), before);
    }
}

TEST(VerticalConvolve, NeedsTheSources2DAccessorAndBothMemoryAccessors) {
    const Frame frame = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 2, 3);
    EXPECT_THROW(VerticalConvolve(frame, Frame()), zel::NullPtrException);
    EXPECT_THROW(VerticalConvolve(MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 2, 3, Rec709(), Without2DAccess()), frame),
                 zel::NullPtrException);
    EXPECT_THROW(
        VerticalConvolve(frame, MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 2, 3, Rec709(), WithoutMemoryAccess())),
        zel::NullPtrException);
    // The destination's own 2-D accessor is not needed.
    const Frame destination = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 2, 3, Rec709(), Without2DAccess());
    EXPECT_NO_THROW(VerticalConvolve(frame, destination));
}

}  // namespace

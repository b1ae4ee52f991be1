// SPDX-License-Identifier: BSD-3-Clause
// Field operations: field copies, the field swap, a frame from one field, and the pulldown merge
// (the DV branch included).
#include "frame_test_support.h"

namespace {

using namespace frame_test;
using namespace VF::VideoFrameManipulators;
using zel::Rect;

constexpr int kSourceTag = 1, kDestinationTag = 2;

// Fills memory line k of an 8-bit B G R A frame with the bytes tag * 64 + k * 8 + column byte.
void FillLines(const Frame& frame, int tag) {
    // The tags' value ranges must stay apart: with 12 bytes per line and 5 lines the largest
    // offset is 4 * 8 + 11 = 43, below 64, so tag 1 gives 64 to 107 and tag 2 gives 128 to 171.
    // Larger frames could overlap or wrap round in the 8-bit cast.
    const Rect bounds = frame->GetBounds();
    for (int line = 0; line < bounds.height; ++line)
        for (int i = 0; i < 4 * bounds.width; ++i) Line(frame, line)[i] = std::uint8_t(tag * 64 + line * 8 + i);
}

// Leaves row padding out. The length comes from a at 4 bytes per pixel, so b must be at least as
// wide.
bool SameLine(const Frame& a, int lineA, const Frame& b, int lineB) {
    return std::memcmp(Line(a, lineA), Line(b, lineB), std::size_t(4 * a->GetBounds().width)) == 0;
}

// ---------------------------------------------------------------------------------------------
struct CopyFieldCase {
    const char* what;
    int height;
    int field;
    std::vector<int> copiedLines;  // memory lines
};

// The line counts follow from parity: of 5 lines, field 0 has (5 + 1) / 2 = 3 and field 1 has 5 /
// 2 = 2. A field without lines still counts as success. Index 7 is odd yet selects field 0, so the
// index is not taken modulo 2.
TEST(CopyField, CopiesOneFieldIntoTheSameField) {
    const CopyFieldCase cases[] = {
        {"field 0, even height", 4, 0, {0, 2}},
        {"field 1, even height", 4, 1, {1, 3}},
        {"field 0, odd height: the extra line", 5, 0, {0, 2, 4}},
        {"field 1, odd height", 5, 1, {1, 3}},
        {"field 1 of one line: none", 1, 1, {}},
        {"an unknown field index counts as field 0", 3, 7, {0, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Frame source = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 3, c.height);
        FillLines(source, kSourceTag);
        const Frame destination = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 3, c.height);
        FillLines(destination, kDestinationTag);
        // Holds the destination's initial contents, to prove that the lines of the other field
        // were left as they were.
        const Frame untouched = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 3, c.height);
        FillLines(untouched, kDestinationTag);
        ASSERT_EQ(CopyField(source, destination, c.field, 4), 0);
        for (int line = 0; line < c.height; ++line) {
            const bool copied = std::find(c.copiedLines.begin(), c.copiedLines.end(), line) != c.copiedLines.end();
            EXPECT_TRUE(SameLine(destination, line, copied ? source : untouched, line)) << line;
        }
    }
}

TEST(CopyField, ConvertsIntoTheDestinationsFormat) {
    const Frame source = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 2, 2);
    Set(source, 1, 0, Pixel8{51, 102, 255, 255});  // row 0 is memory line 1: field 1
    const Frame destination = MakeFrame(zel::kPixelFormat_BGRA_4444_32f, 2, 2);
    ASSERT_EQ(CopyField(source, destination, 1, 4), 0);
    EXPECT_EQ(Get<PixelF>(destination, 1, 0), (PixelF{0.2f, 0.4f, 1.0f, 1.0f}));
}

// The copy itself filters at quality 4 whatever the caller asks: reducing 4 columns to 2 blends.
TEST(CopyField, FiltersAtOneQualityForTheCopy) {
    const Frame source = MakeFrame(zel::kPixelFormat_BGRA_4444_32f, 4, 2);
    const float columns[] = {0.0f, 0.25f, 0.75f, 1.0f};
    for (int x = 0; x < 4; ++x) Set(source, x, 0, PixelF{columns[x], columns[x], columns[x], 1.0f});
    PixelF results[2];
    for (const zel::RenderQuality quality : {1, 4}) {
        const Frame destination = MakeFrame(zel::kPixelFormat_BGRA_4444_32f, 2, 2);
        ASSERT_EQ(CopyField(source, destination, 1, quality), 0);
        results[quality == 1 ? 0 : 1] = Get<PixelF>(destination, 0, 0);
    }
    EXPECT_EQ(results[0], results[1]);
    // Nearest would have picked column 1 alone.
    EXPECT_GT(results[0][0], 0.0f);
    // Destination column 0 covers source columns 0 and 1, worth 0 and 0.25, and an even blend is
    // 0.125. Nearest would give exactly 0.25, as the centre 0.5 * 2 = 1 falls on column 1.
    EXPECT_LT(results[0][0], 0.25f);
}

TEST(CopyField, FailureCodes) {
    // A source the renderer cannot read cannot be made addressable.
    const Frame unreadable = MakeFrame(zel::kPixelFormat_V210_422_10u, 48, 4);
    const Frame destination = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 48, 4);
    const std::vector<std::uint8_t> before = Bytes(destination);
    EXPECT_EQ(CopyField(unreadable, destination, 0, 4), kResultRendererUnsupported);
    EXPECT_EQ(Bytes(destination), before);
    // Nor write it.
    const Frame source = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 48, 4);
    EXPECT_EQ(CopyField(source, unreadable, 0, 4), kResultRendererUnsupported);
    EXPECT_THROW(CopyField(source, Frame(), 0, 4), zel::NullPtrException);
}

// ---------------------------------------------------------------------------------------------
TEST(SwapFields, ShiftsThePictureDownOneLine) {
    // Moving by one line changes each line's parity, which is how the fields trade places. With 4
    // rows, destination rows 0 to 3 take source rows 0, 0, 1 and 2, and source row 3 is dropped.
    // Height 1 leaves just the top line.
    for (const int height : {1, 2, 4, 5}) {
        SCOPED_TRACE(height);
        const Frame source = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 3, height);
        FillWithMarkers(source, kSourceTag);
        Frame destination = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 3, height);
        SwapFields(source, destination);
        // The top line twice, then every line one row further down.
        EXPECT_EQ(Get<Pixel8>(destination, 2, 0), Marker(2, 0, kSourceTag));
        for (int row = 1; row < height; ++row)
            EXPECT_EQ(Get<Pixel8>(destination, 2, row), Marker(2, row - 1, kSourceTag));
    }
}

// With one frame as both arguments the order matters: writing row 0 over row 1 before row 1 has
// moved on would spread the top line down the picture.
TEST(SwapFields, InPlace) {
    Frame frame = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 3, 4);
    FillWithMarkers(frame, kSourceTag);
    SwapFields(frame, frame);
    EXPECT_EQ(Get<Pixel8>(frame, 0, 0), Marker(0, 0, kSourceTag));
    for (int row = 1; row < 4; ++row) EXPECT_EQ(Get<Pixel8>(frame, 0, row), Marker(0, row - 1, kSourceTag));
}

// Each line is converted once: the repeated top line comes out as its copy one row down.
TEST(SwapFields, IntoAnotherColorSpaceConvertsEachLineOnce) {
    const Frame source = MakeFrame(zel::kPixelFormat_BGRA_4444_32f, 2, 3);
    for (int row = 0; row < 3; ++row)
        for (int x = 0; x < 2; ++x) Set(source, x, row, PixelF{0.25f * (row + 1), 0.5f, 0.75f, 1.0f});
    Frame destination = MakeFrame(zel::kPixelFormat_BGRA_4444_32f, 2, 3, PQ());
    SwapFields(source, destination);
    EXPECT_EQ(Get<PixelF>(destination, 0, 0), Get<PixelF>(destination, 0, 1));
    EXPECT_NE(Get<PixelF>(destination, 0, 1), Get<PixelF>(destination, 0, 2));
    // Shows that a conversion took place; the two checks above would also pass for a plain shift.
    EXPECT_NE(Get<PixelF>(destination, 0, 0), Get<PixelF>(source, 0, 0));
}

// ---------------------------------------------------------------------------------------------
TEST(InterpFieldToFrame, RebuildsTheOtherFieldFromTheCopiedOne) {
    const Frame source = MakeFrame(zel::kPixelFormat_BGRA_4444_32f, 2, 4);
    for (int line = 0; line < 4; ++line)
        for (int x = 0; x < 2; ++x)
            std::memcpy(Line(source, line) + 16 * x, PixelF{float(line), 1, 1, 1}.data(), sizeof(PixelF));
    struct Case {
        int field;
        float expected[4];  // first sample of memory lines 0 to 3
    } cases[] = {
        {0, {0.0f, 1.0f, 2.0f, 2.0f}},  // lines 0, 2 copied; 1 averaged; 3 a copy of 2
        {1, {1.0f, 1.0f, 2.0f, 3.0f}},  // lines 1, 3 copied; 2 averaged; 0 a copy of 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        const Frame destination = MakeFrame(zel::kPixelFormat_BGRA_4444_32f, 2, 4);
        // Starts as upper-first so that the progressive type seen at the end must come from the
        // call.
        destination->SetFieldType(zel::kFieldType_UpperFirst);
        ASSERT_EQ(InterpFieldToFrame(source, destination, c.field), 0);
        for (int line = 0; line < 4; ++line)
            EXPECT_FLOAT_EQ(reinterpret_cast<const float*>(Line(destination, line))[0], c.expected[line]) << line;
        EXPECT_EQ(destination->GetFieldType(), zel::kFieldType_Progressive);
    }
}

TEST(InterpFieldToFrame, ReturnsTheCopysFailure) {
    const Frame destination = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 48, 4);
    destination->SetFieldType(zel::kFieldType_UpperFirst);
    EXPECT_EQ(InterpFieldToFrame(MakeFrame(zel::kPixelFormat_V210_422_10u, 48, 4), destination, 0),
              kResultRendererUnsupported);
    // A failed copy must leave the old type in place, since the picture has not become
    // progressive.
    EXPECT_EQ(destination->GetFieldType(), zel::kFieldType_UpperFirst);
}

// ---------------------------------------------------------------------------------------------
TEST(MergePulldownFrames, TakesField1OfTheSecondFrame) {
    const Frame first = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 3, 5);
    // The first frame is both input and result: it keeps its even lines and receives the odd ones
    // from the second.
    FillLines(first, kDestinationTag);
    const Frame second = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 3, 5);
    FillLines(second, kSourceTag);
    const Frame untouched = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 3, 5);
    FillLines(untouched, kDestinationTag);
    ASSERT_EQ(MergePulldownFrames(first, second), 0);
    for (int line = 0; line < 5; ++line)
        EXPECT_TRUE(SameLine(first, line, line % 2 ? second : untouched, line)) << line;
}

// There is no DV codec: every DV format reaches the renderer's merge, which leaves the first frame
// as it was and says so.
TEST(MergePulldownFrames, DVFramesKeepTheirDataAndReportIt) {
    for (const zel::PixelFormat format :
         {zel::kPixelFormat_NTSCDV25, zel::kPixelFormat_PALDV25, zel::kPixelFormat_NTSCDV50, zel::kPixelFormat_PALDV50,
          zel::kPixelFormat_NTSC_DV100_720p, zel::kPixelFormat_PAL_DV100_720p, zel::kPixelFormat_NTSC_DV100_1080i,
          zel::kPixelFormat_PAL_DV100_1080i}) {
        SCOPED_TRACE(format.code);
        const Frame first = MakeFrame(format, 720, 480);
        const Frame second = MakeFrame(format, 720, 480);
        std::memset(Base(first), 0x11, first.Query<zel::IVideoFrameMemoryAccess>()->GetDataSize());
        std::memset(Base(second), 0x22, second.Query<zel::IVideoFrameMemoryAccess>()->GetDataSize());
        const std::vector<std::uint8_t> before = Bytes(first);
        EXPECT_EQ(MergePulldownFrames(first, second), kResultRendererUnsupported);
        EXPECT_EQ(Bytes(first), before);
    }
}

TEST(MergePulldownFrames, ADVFrameAndASmallerOneAreNotMerged) {
    // Must exist before the call, since it collects contract reports while it lives and puts the
    // earlier sink back when destroyed. The mismatch is expected to raise one report as well as
    // the returned code.
    ContractRecorder contracts;
    const Frame first = MakeFrame(zel::kPixelFormat_PALDV25, 720, 576);
    const Frame second = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 4, 4);
    EXPECT_EQ(MergePulldownFrames(first, second), kResultNoMemoryAccess);
    EXPECT_EQ(contracts.Conditions().size(), 1u);
}

TEST(MergePulldownFrames, ThrowsForEmptyFrames) {
    const Frame frame = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 2, 2);
    EXPECT_THROW(MergePulldownFrames(Frame(), frame), zel::NullPtrException);
    EXPECT_THROW(MergePulldownFrames(frame, Frame()), zel::NullPtrException);
}

}  // namespace

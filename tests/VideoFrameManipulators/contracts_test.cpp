// SPDX-License-Identifier: BSD-3-Clause
// Every contract check of the frame operations: the condition text, source file and qualified
// function name the dialog receives, and that the operation then goes on (or, where it needs what
// is missing, throws).
#include <functional>

#include "frame_test_support.h"

namespace {

using namespace frame_test;
using namespace VF::VideoFrameManipulators;
using zel::Rect;

const zel::ColorManagementSettings kSettings;

// Every pixel gets a marker made from its position and tag 1, so a case can tell from one
// destination pixel whether the copy took place and which source pixel arrived.
Frame Plain(int width = 4, int height = 4) {
    const Frame frame = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, width, height);
    FillWithMarkers(frame, 1);
    return frame;
}
// The frame whose traits provoke the report. It gets no markers, so a marker found in it later
// must have come from the operation.
Frame With(const VF::FrameTraits& traits, int height = 4) {
    return MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 4, height, Rec709(), traits);
}

struct Report {
    const char* condition;
    // Without its namespace; Qualified() adds that before the comparison.
    const char* function;
};

struct ContractCase {
    const char* what;
    // Builds its frames itself when called, so everything it does happens while the loop's
    // recorder is in place.
    std::function<void()> run;
    // In the order of reporting, including those of operations called by the one under test.
    std::vector<Report> expected;
    // True where the operation cannot do without what is missing: the report comes first, then a
    // NullPtrException.
    bool throws;
};

std::string Qualified(const char* function) { return std::string("VF::VideoFrameManipulators::") + function; }

TEST(ContractChecks, ReportTheirConditionSourceFileAndFunction) {
    // The reports are compared as text and the parameter names differ between operations, so the
    // same check needs several spellings. Renaming a parameter there means changing the text here.
    const char* readOnlyCopy = "ioDestVideoFrame->GetReadOnly() == false";
    const char* readOnlyDestination = "inDestFrame->GetReadOnly() == false";
    const char* readOnlyFrame = "inVideoFrame->GetReadOnly() == false";
    // Room for a 4 by 4 frame of 4-byte pixels, 16 bytes a line. The LoadExternal and
    // StoreExternal cases share it by reference, so it has to outlive the table.
    std::vector<std::uint8_t> buffer(4 * 4 * 4);

    const ContractCase cases[] = {
        {"CopyFrameWithFields into a read-only frame",
         [] {
             Frame destination = With(ReadOnly());
             EXPECT_EQ(CopyFrameWithFields(Plain(), destination, 4, -1, kSettings), 0);
             // The last pixel of the last row has arrived, so the report did not stop the copy.
             EXPECT_EQ(Get<Pixel8>(destination, 3, 3), Marker(3, 3, 1));
         },
         {{readOnlyCopy, "CopyFrameWithFields"}},
         false},
        {"CopyRect into a read-only frame",
         [] {
             Frame destination = With(ReadOnly());
             EXPECT_EQ(CopyRect(Plain(), Rect(0, 0, 4, 4), destination, Rect(0, 0, 4, 4), 4, 3, kSettings), 0);
             EXPECT_EQ(Get<Pixel8>(destination, 1, 2), Marker(1, 2, 1));
         },
         {{readOnlyCopy, "CopyRect"}},
         false},
        {"CopyRect from a frame without memory access",
         [] {
             // The destination is sound, so the one report must concern the source.
             Frame destination = Plain();
             CopyRect(With(WithoutMemoryAccess()), Rect(0, 0, 4, 4), destination, Rect(0, 0, 4, 4), 4, 3, kSettings);
         },
         {{"srcMemoryAccess != NULL", "CopyRect"}},
         true},
        {"CopyRect into a frame without memory access",
         [] {
             // The mirror image of the case above: the source can be read and just the destination
             // lacks memory access.
             Frame destination = With(WithoutMemoryAccess());
             CopyRect(Plain(), Rect(0, 0, 4, 4), destination, Rect(0, 0, 4, 4), 4, 3, kSettings);
         },
         {{"destMemoryAccess != NULL", "CopyRect"}},
         true},
        {"CopyField into a read-only frame",
         [] { EXPECT_EQ(CopyField(Plain(), With(ReadOnly()), 0, 4), 0); },
         {{readOnlyDestination, "CopyField"}},
         false},
        {"CopyField between fields of unequal height",
         [] { EXPECT_EQ(CopyField(Plain(4, 4), Plain(4, 6), 1, 4), 0); },
         {{"theSrcRect.Height() == theDestRect.Height()", "CopyField"}},
         false},
        {"SwapFields into a read-only frame",
         [] {
             Frame destination = With(ReadOnly());
             SwapFields(Plain(), destination);
             // Row 3 now holds what was row 2 in the source, so the lines of the two fields have
             // changed places. Three reports are expected: one from SwapFields itself and one from
             // each of its two CopyRect calls.
             EXPECT_EQ(Get<Pixel8>(destination, 0, 3), Marker(0, 2, 1));
         },
         {{readOnlyDestination, "SwapFields"}, {readOnlyCopy, "CopyRect"}, {readOnlyCopy, "CopyRect"}},
         false},
        {"InterpFieldToFrame into a read-only frame",
         [] { EXPECT_EQ(InterpFieldToFrame(Plain(), With(ReadOnly()), 0), 0); },
         {{readOnlyDestination, "InterpFieldToFrame"},
          {readOnlyDestination, "CopyField"},
          {readOnlyFrame, "DeinterlaceVideoFrame"}},
         false},
        {"DeinterlaceVideoFrame of a read-only frame",
         [] {
             const Frame frame = With(ReadOnly());
             // Set to something other than progressive, so that the check below proves the
             // operation changed it despite the report.
             frame->SetFieldType(zel::kFieldType_UpperFirst);
             DeinterlaceVideoFrame(frame, 0);
             EXPECT_EQ(frame->GetFieldType(), zel::kFieldType_Progressive);
         },
         {{readOnlyFrame, "DeinterlaceVideoFrame"}},
         false},
        {"VerticalConvolve into a read-only frame",
         [] { VerticalConvolve(Plain(), With(ReadOnly())); },
         {{readOnlyDestination, "VerticalConvolve"}},
         false},
        {"MergePulldownFrames of two formats",
         [] { EXPECT_EQ(MergePulldownFrames(Plain(), MakeFrame(zel::kPixelFormat_BGRA_4444_32f, 4, 4)), 0); },
         {{"inSourceFrameA->GetPixelType() == inSourceFrameB->GetPixelType()", "MergePulldownFrames"}},
         false},
        {"InvertAlpha of a read-only frame",
         [] { InvertAlpha(With(ReadOnly())); },
         {{readOnlyDestination, "InvertAlpha"}},
         false},
        {"OpaqueAlpha of a read-only frame",
         [] {
             const Frame frame = With(ReadOnly());
             OpaqueAlpha(frame);
             EXPECT_EQ(frame->GetAlphaType(), 3);
         },
         {{readOnlyDestination, "OpaqueAlpha"}},
         false},
        {"LoadExternal into a read-only frame",
         [&buffer] {
             const Frame frame = With(ReadOnly());
             // Filled here and not before the table, so that the check does not depend on what
             // other cases leave in the shared buffer.
             std::fill(buffer.begin(), buffer.end(), std::uint8_t(9));
             // 16 is the length of a buffer line in bytes: 4 pixels of 4 bytes.
             LoadExternal(frame, buffer.data(), 16);
             EXPECT_EQ(Line(frame, 2)[5], 9);
         },
         {{"inDestVideoFrame->GetReadOnly() == false", "LoadExternal"}},
         false},
        {"LoadExternal into a frame without memory access",
         [&buffer] { LoadExternal(With(WithoutMemoryAccess()), buffer.data(), 16); },
         {{"destMemoryAccess != NULL", "LoadExternal"}},
         true},
        {"LoadExternal into a frame without a 2-D accessor",
         [&buffer] { LoadExternal(With(Without2DAccess()), buffer.data(), 16); },
         {{"dest2DPixelMemoryAccess != NULL", "LoadExternal"}},
         true},
        {"StoreExternal from a frame without memory access",
         [&buffer] { StoreExternal(With(WithoutMemoryAccess()), buffer.data(), 16); },
         {{"srcMemoryAccess != NULL", "StoreExternal"}},
         true},
        {"StoreExternal from a frame without a 2-D accessor",
         [&buffer] { StoreExternal(With(Without2DAccess()), buffer.data(), 16); },
         {{"src2DPixelMemoryAccess != NULL", "StoreExternal"}},
         true},
        {"StoreExternal from a read-only frame: nothing to report",
         [&buffer] { StoreExternal(With(ReadOnly()), buffer.data(), 16); },
         {},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // One recorder for each case, so that reports of an earlier case are not counted again.
        ContractRecorder contracts;
        if (c.throws)
            EXPECT_THROW(c.run(), zel::NullPtrException);
        else
            EXPECT_NO_THROW(c.run());
        // Has to be an ASSERT: the loop below indexes the reports by the expected count and would
        // read past the end of a shorter list. A longer list fails as well, so unexpected reports
        // are caught.
        ASSERT_EQ(contracts.reports.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(contracts.reports[i].condition, c.expected[i].condition);
            EXPECT_EQ(contracts.reports[i].function, Qualified(c.expected[i].function));
            EXPECT_EQ(contracts.reports[i].sourceFile, "Src\\VideoFrameManipulators");
            // Just positive, since an exact number would break with each edit of the source file.
            EXPECT_GT(contracts.reports[i].line, 0);
        }
    }
}

// Without a sink of the caller's, a report is traced and the operation goes on.
TEST(ContractChecks, TheDefaultDialogTracesAndReturns) {
    // No ContractRecorder in this test: the report has to take the default way to the trace sink.
    std::vector<std::string> traced;
    const zel::TraceSink previous =
        zel::SetTraceSink([&traced](int, const std::string& category, const std::string& message) {
            // Other categories may be traced during the copy and must not disturb the count below.
            if (category == "Contract") traced.push_back(message);
        });
    zel::SetTraceLevel("Contract", 1);
    Frame destination = With(ReadOnly());
    EXPECT_EQ(CopyFrame(Plain(), destination, 4, kSettings), 0);
    // The sink refers to the local vector, so it is put back before the ASSERT below can leave the
    // test early. Otherwise later traces would write to a vector that is gone.
    zel::SetTraceSink(previous);
    zel::ResetTraceConfiguration();
    ASSERT_EQ(traced.size(), 1u);
    // Searched for rather than compared, so the message may hold more than the condition.
    EXPECT_NE(traced[0].find("ioDestVideoFrame->GetReadOnly() == false"), std::string::npos);
}

}  // namespace

// SPDX-License-Identifier: BSD-3-Clause
#include <gtest/gtest.h>

#include "support/trace_recorder.h"
#include "zelcore.h"

namespace {

// Exercises process-wide tracing: a maximum level per category, a counter of configuration
// changes, a replaceable message sink and a replaceable contract sink. Levels decide what
// TraceEnabled answers, while Trace hands its message to whichever sink is installed, and
// ContractDialog goes through Trace unless a contract sink takes the report. Because the levels
// outlive a test, the fixture resets them before and after each one. It does not put sinks back,
// so a test that installs its own sink also swaps the earlier one in again.
class TraceTest : public ::testing::Test {
protected:
    void SetUp() override { zel::ResetTraceConfiguration(); }
    void TearDown() override { zel::ResetTraceConfiguration(); }
};

TEST_F(TraceTest, UnconfiguredCategoryAnswersTheDefault) {
    // The last argument is the answer for a category without a level, so the same query gives both
    // results. A null category has to be accepted too.
    EXPECT_TRUE(zel::TraceEnabled("Never.Configured", 5, true));
    EXPECT_FALSE(zel::TraceEnabled("Never.Configured", 5, false));
    EXPECT_FALSE(zel::TraceEnabled(nullptr, 1, false));
}

TEST_F(TraceTest, LevelsUpToTheMaximumAreEnabled) {
    // The maximum is inclusive: with 5 set, level 5 passes and level 6 does not, although that row
    // offers true as its default. Once a category has a level, the default no longer counts.
    zel::SetTraceLevel("CSCImpl", 5);
    struct Case {
        const char* category;
        int level;
        bool defaultEnabled;
        bool expected;
    };
    const Case cases[] = {
        {"CSCImpl", 1, false, true}, {"CSCImpl", 5, false, true},
        {"CSCImpl", 6, true, false}, {"cscimpl", 5, false, false},  // categories are case-sensitive
        {"Other", 1, false, false},  {"Other", 1, true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zel::TraceEnabled(c.category, c.level, c.defaultEnabled), c.expected)
            << c.category << " level " << c.level;

    zel::SetTraceLevel("CSCImpl", -1);  // off, even where the default says on
    // Level 0 would still pass under a maximum of 0, so switching a category off entirely takes a
    // negative maximum.
    EXPECT_FALSE(zel::TraceEnabled("CSCImpl", 0, true));
    EXPECT_FALSE(zel::TraceEnabled("CSCImpl", 1, true));

    // The reset forgets the category instead of keeping -1, so the default decides again, even for
    // level 9.
    zel::ResetTraceConfiguration();
    EXPECT_TRUE(zel::TraceEnabled("CSCImpl", 9, true));
}

TEST_F(TraceTest, EveryConfigurationChangeCounts) {
    // Only differences from this starting value are compared, since the fixture's own reset and
    // earlier tests have already moved the counter.
    std::uint32_t count = zel::TraceChangeCount();
    zel::SetTraceLevel("A", 1);
    EXPECT_EQ(zel::TraceChangeCount(), count + 1);
    zel::SetTraceLevel("A", 1);  // same value again is still a change of configuration
    EXPECT_EQ(zel::TraceChangeCount(), count + 2);
    zel::ResetTraceConfiguration();
    EXPECT_EQ(zel::TraceChangeCount(), count + 3);

    // Queries and messages are not changes.
    count = zel::TraceChangeCount();
    zel::TraceEnabled("A", 1, false);
    zel::Trace(1, "A", "x");
    EXPECT_EQ(zel::TraceChangeCount(), count);
}

// The way trace sites use the count: ask TraceEnabled again only after a change.
TEST_F(TraceTest, CachedSiteSeesTheChangeAfterTheCountMoves) {
    // The subtraction is unsigned and wraps, so the result differs from the current count even
    // when that count is 0.
    std::uint32_t seen = zel::TraceChangeCount() - 1;  // force a first look
    bool enabled = false;
    // The first call finds no level and takes the default, true. Setting 4 moves the count and 5 >
    // 4 turns the site off; setting 5 moves it again and the site is back on.
    auto site = [&] {
        const std::uint32_t now = zel::TraceChangeCount();
        if (now != seen) {
            // Stores the count that was read before the query. If a change lands between the two,
            // seen is already behind and the next call asks again; reading the count afterwards
            // could hide that change.
            seen = now;
            enabled = zel::TraceEnabled("CSCImpl", 5, true);
        }
        return enabled;
    };
    EXPECT_TRUE(site());
    zel::SetTraceLevel("CSCImpl", 4);
    EXPECT_FALSE(site());
    zel::SetTraceLevel("CSCImpl", 5);
    EXPECT_TRUE(site());
}

TEST_F(TraceTest, SinkReceivesMessagesAndCanBeSwapped) {
    {
        zeltest::TraceRecorder recorder;
        // The line ending must arrive as passed, with nothing trimmed or added.
        zel::Trace(5, "CSCImpl", "hello\r\n");
        zel::Trace(1, nullptr, "no category");
        const auto messages = recorder.Messages();
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[0].level, 5);
        EXPECT_EQ(messages[0].category, "CSCImpl");
        EXPECT_EQ(messages[0].message, "hello\r\n");
        // The sink takes the category as a std::string, which cannot be built from null, so null
        // has to become an empty string on the way.
        EXPECT_EQ(messages[1].category, "");

        // The previous sink comes back from the next swap.
        int calls = 0;
        // Holds a reference to the local counter, so it must be out of the tracer again before
        // this block ends.
        zel::TraceSink mine = [&calls](int, const std::string&, const std::string&) { ++calls; };
        zel::TraceSink recorderSink = zel::SetTraceSink(mine);
        ASSERT_TRUE(static_cast<bool>(recorderSink));
        zel::Trace(1, "A", "to mine");
        EXPECT_EQ(calls, 1);
        zel::TraceSink back = zel::SetTraceSink(recorderSink);
        ASSERT_TRUE(static_cast<bool>(back));
        // Calling the returned sink directly raises calls to 2 while the recorder stays at 2
        // messages, which proves that the swap handed back mine and not the recorder's sink.
        back(1, "A", "direct");
        EXPECT_EQ(calls, 2);
        EXPECT_EQ(recorder.Messages().size(), 2u);
    }
    // An empty sink discards.
    zel::TraceSink previous = zel::SetTraceSink(zel::TraceSink());
    // Calling an empty std::function throws std::bad_function_call, so getting past this statement
    // is the check.
    zel::Trace(1, "A", "nowhere");
    zel::SetTraceSink(previous);
}

TEST_F(TraceTest, SinkMayTraceAndReconfigureWithoutDeadlock) {
    zeltest::TraceRecorder recorder;
    // Takes the recorder's sink out so that the next one can wrap it; the empty sink only fills
    // the gap between the two swaps.
    zel::TraceSink inner = zel::SetTraceSink(zel::TraceSink());
    // Changes and reads the configuration from inside a sink, which would hang if Trace held a
    // non-recursive lock on it during the call. The message goes on through inner directly,
    // because Trace would enter this same sink again without end.
    zel::SetTraceSink([&](int level, const std::string& category, const std::string& message) {
        zel::SetTraceLevel("Nested", 1);
        if (zel::TraceEnabled("Nested", 1, false)) inner(level, category, message + " seen");
    });
    zel::Trace(1, "A", "outer");
    zel::SetTraceSink(inner);
    const auto messages = recorder.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, "outer seen");
}

TEST_F(TraceTest, ContractDialogTracesByDefaultAndReturns) {
    zeltest::TraceRecorder recorder;
    // With no contract sink the report becomes a single level 1 trace, laid out as file(line):
    // function: condition. Reaching the checks below shows that the call returns.
    zel::ContractDialog("width > 0", "Src\\VideoFrameManipulators", "VF::VideoFrameManipulators::CopyRect", 42);
    const auto messages = recorder.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].level, 1);
    EXPECT_EQ(messages[0].category, "Contract");
    EXPECT_EQ(messages[0].message, "Src\\VideoFrameManipulators(42): VF::VideoFrameManipulators::CopyRect: width > 0");
}

TEST_F(TraceTest, ContractSinkReceivesTheReport) {
    zeltest::TraceRecorder recorder;
    std::vector<zel::ContractReport> reports;
    zel::ContractSink previous = zel::SetContractSink([&](const zel::ContractReport& r) { reports.push_back(r); });
    EXPECT_FALSE(static_cast<bool>(previous));  // the default
    zel::ContractDialog("a != nullptr", "file.cpp", "F", 7);
    // Null strings still make a report, and the null condition arrives as an empty string.
    zel::ContractDialog(nullptr, nullptr, nullptr, 0);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].condition, "a != nullptr");
    EXPECT_EQ(reports[0].sourceFile, "file.cpp");
    EXPECT_EQ(reports[0].function, "F");
    EXPECT_EQ(reports[0].line, 7);
    EXPECT_EQ(reports[1].condition, "");
    EXPECT_TRUE(recorder.Messages().empty());  // the sink replaced the trace

    // previous is empty, and installing it brings the default back: the next report leaves reports
    // at 2 and reaches the recorder as its first message.
    zel::ContractSink mine = zel::SetContractSink(previous);
    EXPECT_TRUE(static_cast<bool>(mine));
    zel::ContractDialog("c", "f", "g", 1);
    EXPECT_EQ(reports.size(), 2u);
    EXPECT_EQ(recorder.Messages().size(), 1u);
}

}  // namespace

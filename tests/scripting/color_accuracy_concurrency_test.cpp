// SPDX-License-Identifier: BSD-3-Clause
// Measurements on many threads at once: each answers as it does alone, and the debug switch
// they turn off holds afterwards what it held before, or what another caller wrote meanwhile.
// Meaningful under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "VideoFrameManipulators/frame_test_support.h"
#include "observing_frame.h"
#include "optimized_switch.h"
#include "script_host.h"
#include "scripting/OptimizedConversionPause.h"
#include "support/run_threads.h"

namespace {

using namespace zel;
using namespace zel::scripting;
using namespace script_host;
using frame_test::Frame;
using frame_test::PixelF;
using Values = std::vector<float>;

constexpr int kThreads = 8;
using optimized_switch::Entry;
using optimized_switch::kUnset;
const std::string& kOptimizedEntry = optimized_switch::kKey;

// No two pixels share a colour: blue rises with x, green with the row, and red falls with x. Pixel
// (5, 2) holds B 0.333, G 0.667, R 0.667, so a value read from the wrong pixel shows up.
Frame ColourFrame() {
    const Frame frame = frame_test::MakeFrame(kPixelFormat_BGRA_4444_32f, 16, 4, frame_test::Rec709());
    for (int row = 0; row < 4; ++row)
        for (int x = 0; x < 16; ++x)
            frame_test::Set(frame, x, row, PixelF{x / 15.0f, row / 3.0f, 1.0f - x / 15.0f, 1.0f});
    return frame;
}

class ColorAccuracyConcurrency : public ::testing::Test {
protected:
    // The debug database is one shared instance, so an entry left behind would change the state
    // the next test starts from.
    void TearDown() override { DebugDatabase::Instance().RemoveEntry(kOptimizedEntry); }

    ScriptObjectPtr FrameObject(const Frame& frame) { return script_host::FrameObject(context_, frame); }
    // The two lists pair up by index into the points (0, 0), (5, 2) and (15, 3); each answers with
    // three floats, nine in all.
    Values Measure(const ScriptObjectPtr& accuracy, const ScriptObjectPtr& frame) {
        return CallAs<Values>(accuracy, "getITPValuesForTestPoints",
                              {MakeValue(frame), MakeValue(std::vector<unsigned int>{0, 5, 15}),
                               MakeValue(std::vector<unsigned int>{0, 2, 3}), MakeValue(203u)});
    }

    ScriptContextPtr context_ = ScriptContext::Create(0);
};

TEST_F(ColorAccuracyConcurrency, OverlappingMeasurementsAnswerAsAloneAndRestoreTheSwitch) {
    const Frame frame = ColourFrame();
    // Taken before any thread starts and with no entry set; the threaded results are held against
    // it.
    const Values alone = Measure(Create(context_, "ColorAccuracy"), FrameObject(frame));
    ASSERT_EQ(alone.size(), 9u);
    for (const std::string& before : {kUnset, std::string("true"), std::string("false")}) {
        // kUnset stands for an absent entry, so it is not written as a value.
        if (before != kUnset) DebugDatabase::Instance().SetEntry(kOptimizedEntry, before);
        RunThreads(kThreads, [&](int) {
            const ScriptObjectPtr accuracy = Create(context_, "ColorAccuracy");
            const ScriptObjectPtr object = FrameObject(frame);
            // The vectors must be equal exactly, without a tolerance. Each thread has its own
            // script objects but shares the context and the frame.
            for (int i = 0; i < 20; ++i) EXPECT_EQ(Measure(accuracy, object), alone);
        });
        EXPECT_EQ(Entry(), before);
        DebugDatabase::Instance().RemoveEntry(kOptimizedEntry);
    }
}

TEST_F(ColorAccuracyConcurrency, AValueWrittenWhileMeasurementsRunIsKept) {
    DebugDatabase::Instance().SetEntry(kOptimizedEntry, "true");
    std::atomic<bool> written{false};
    // The first copy on any thread writes, while its own measurement (and maybe others) runs.
    const Frame frame = ObservingFrame::Wrap(ColourFrame(), [&] {
        // exchange returns the earlier value, so just one callback sees false and writes; the flag
        // is atomic because callbacks may run on several threads at once.
        if (!written.exchange(true)) DebugDatabase::Instance().SetEntry(kOptimizedEntry, "custom");
    });
    RunThreads(kThreads, [&](int) {
        const ScriptObjectPtr accuracy = Create(context_, "ColorAccuracy");
        const ScriptObjectPtr object = FrameObject(frame);
        for (int i = 0; i < 20; ++i) EXPECT_EQ(Measure(accuracy, object).size(), 9u);
    });
    // Tells a callback that did not run from a written value that was lost; either would fail the
    // next check.
    EXPECT_TRUE(written.load());
    EXPECT_EQ(Entry(), "custom");
}

TEST_F(ColorAccuracyConcurrency, SwitchIsOffWhileAnyPauseRuns) {
    DebugDatabase::Instance().SetEntry(kOptimizedEntry, "true");
    RunThreads(kThreads, [&](int) {
        for (int i = 0; i < 500; ++i) {
            const CSC::Scripting::OptimizedConversionPause pause;
            // Another thread's pause may end at this moment. The entry has to stay "false" while
            // this one lives, so "true" may come back only with the last of the overlapping
            // pauses.
            EXPECT_EQ(Entry(), "false");
        }
    });
    EXPECT_EQ(Entry(), "true");
}

}  // namespace

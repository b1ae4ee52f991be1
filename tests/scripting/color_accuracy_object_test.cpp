// SPDX-License-Identifier: BSD-3-Clause
// "ColorAccuracy" through its script items: ITP of known colours against the BT.2100 formulas,
// ΔE_ITP, the failure rules, and the debug switch it turns off while it copies.
#include <gtest/gtest.h>

#include <optional>

#include "CSC/ColorSpaceQueries.h"
#include "CSC/Scripting/ColorAccuracyObject.h"
#include "VideoFrameManipulators/frame_test_support.h"
#include "itp_reference.h"
#include "observing_frame.h"
#include "optimized_switch.h"
#include "script_host.h"
#include "scripting/OptimizedConversionPause.h"

namespace {

using namespace zel;
using namespace zel::scripting;
using namespace script_host;
using frame_test::Frame;
using frame_test::PixelF;
using frame_test::ScopedDebugEntry;
using Points = std::vector<unsigned int>;
using Values = std::vector<float>;

using optimized_switch::Entry;
using optimized_switch::kUnset;
const std::string& kOptimizedEntry = optimized_switch::kKey;
const std::string kScenePreferred = "CSC.IsScenePreferredConversion";

// The working colour spaces by their codes: BT.2020, PQ or HLG, ICtCp.
ColorSpace ICtCp(unsigned int transfer, bool sceneReferred) {
    SEIColorCodesRec codes;
    // In H.273, 9 is BT.2020 primaries and 14 the ICtCp matrix; the tests pass transfer 16 for PQ
    // and 18 for HLG.
    codes.colorPrimaries = 9;
    codes.transferCharacteristics = transfer;
    codes.matrixCoefficients = 14;
    codes.bitDepth = 32;
    codes.fullRange = 0;
    codes.sceneReferred = sceneReferred ? 1 : 0;
    return ZELColorSpaceFromSEIColorCodes(codes, false);
}

// A model colour space with the tags of another but the given reference (0 display, 1 scene,
// 2 either).
ColorSpace WithReference(const ColorSpace& colorSpace, std::uint8_t referred) {
    // The identifier is taken apart, one tag is changed and a new identifier is built from the
    // result, so two colour spaces made from the same model differ in nothing but their reference.
    TaggedColorSpace tags = TaggedColorSpaceFromID(colorSpace.identifier);
    tags.referred = referred;
    return ColorSpace::Model(TaggedColorSpaceToID(tags));
}
ColorSpace Rec709WithReference(std::uint8_t referred) { return WithReference(frame_test::Rec709(), referred); }

// Working-frame samples V, U, Y of known values; alpha 1.
Frame VUYFrame(const ColorSpace& colorSpace, float v, float u, float y, int width = 4, int height = 3) {
    // The four floats of PixelF go in by position, so in this format the first is V, the second U
    // and the third Y, where a BGRA frame would hold B, G and R.
    const Frame frame = frame_test::MakeFrame(kPixelFormat_VUYA_4444_32f_709, width, height, colorSpace);
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) frame_test::Set(frame, x, row, PixelF{v, u, y, 1.0f});
    return frame;
}

// BT.709 colours in the top picture row (B G R A floats), mid grey in the row below.
struct Colour {
    const char* name;
    double r, g, b;
};
// The index of a colour is also its x coordinate in the frame and its point number in the measured
// list, so the tests find the expected colour by the loop counter.
const Colour kTopRow[] = {{"black", 0, 0, 0}, {"white", 1, 1, 1}, {"red", 1, 0, 0},     {"green", 0, 1, 0},
                          {"blue", 0, 0, 1},  {"cyan", 0, 1, 1},  {"magenta", 1, 0, 1}, {"yellow", 1, 1, 0}};
// Has to match the number of entries in kTopRow: it is the frame width and the bound of the loops
// that index the table.
constexpr int kColours = 8;
constexpr float kGrey = 0.5f;
const Points kTopRowX{0, 1, 2, 3, 4, 5, 6, 7};
// The parentheses matter: they make eight zeros, one y for each x above, while braces would make a
// list of the two numbers 8 and 0.
const Points kTopRowY(kColours, 0);

Frame Rec709ColourFrame() {
    const Frame frame = frame_test::MakeFrame(kPixelFormat_BGRA_4444_32f, kColours, 2, frame_test::Rec709());
    for (int x = 0; x < kColours; ++x) {
        const Colour& c = kTopRow[x];
        frame_test::Set(frame, x, 0, PixelF{float(c.b), float(c.g), float(c.r), 1.0f});
        frame_test::Set(frame, x, 1, PixelF{kGrey, kGrey, kGrey, 1.0f});
    }
    return frame;
}

class ColorAccuracyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both entries are cleared before the test as well as after it, because either could
        // change how a frame is converted and so the values measured.
        DebugDatabase::Instance().RemoveEntry(kOptimizedEntry);
        DebugDatabase::Instance().RemoveEntry(kScenePreferred);
        accuracy_ = Create(context_, "ColorAccuracy");
        // A fatal failure in SetUp keeps the test body from running, so the tests can use
        // accuracy_ without checking it.
        ASSERT_TRUE(accuracy_);
    }
    void TearDown() override {
        DebugDatabase::Instance().RemoveEntry(kOptimizedEntry);
        DebugDatabase::Instance().RemoveEntry(kScenePreferred);
    }

    ScriptObjectPtr FrameObject(const Frame& frame) { return script_host::FrameObject(context_, frame); }
    // Point i is (x[i], y[i]) and its I, T and P are at 3i, 3i + 1 and 3i + 2 of the returned
    // list. The list is empty when the call is refused.
    Values ITP(const ScriptObjectPtr& frame, const Points& x, const Points& y, unsigned int white = 203) {
        return CallAs<Values>(accuracy_, "getITPValuesForTestPoints",
                              {MakeValue(frame), MakeValue(x), MakeValue(y), MakeValue(white)});
    }
    // Gives one float for each test point, not three, since the difference of the two frames at a
    // point is a single distance.
    Values Delta(const ScriptObjectPtr& a, const ScriptObjectPtr& b, const Points& x, const Points& y,
                 unsigned int white = 203) {
        return CallAs<Values>(accuracy_, "deltaITP",
                              {MakeValue(a), MakeValue(b), MakeValue(x), MakeValue(y), MakeValue(white)});
    }

    ScriptContextPtr context_ = ScriptContext::Create(0);
    ScriptObjectPtr accuracy_;
};

void ExpectITP(const Values& values, std::size_t point, const itp_reference::Vector3& expected, double tolerance,
               const std::string& where) {
    // Stops before reading past the end of a short list: point 2 needs nine values. The fatal
    // failure leaves this helper only, so a calling loop goes on with its next point.
    ASSERT_GE(values.size(), 3 * point + 3) << where;
    EXPECT_NEAR(values[3 * point], expected[0], tolerance) << where << " I";
    EXPECT_NEAR(values[3 * point + 1], expected[1], tolerance) << where << " T";
    EXPECT_NEAR(values[3 * point + 2], expected[2], tolerance) << where << " P";
}

// Display light in cd/m² (BT.1886 with black at 0 and white at the reference white) through PQ.
TEST_F(ColorAccuracyTest, Rec709ColoursMeasureAsTheirBT2100PQValues) {
    const ScriptObjectPtr frame = FrameObject(Rec709ColourFrame());
    Points x = kTopRowX, y = kTopRowY;
    // The shared lists are copied and the grey point (3, 1) is added as the ninth, so its index is
    // 8, which equals kColours.
    x.push_back(3);  // grey
    y.push_back(1);
    const Values values = ITP(frame, x, y);
    ASSERT_EQ(values.size(), 3 * x.size());

    const double white = itp_reference::PQReferenceWhite();
    // Runs one past the table on purpose: index 8 is the grey point. kTopRow has no such entry,
    // which is why the colour and the name below are chosen by the grey flag.
    for (int i = 0; i <= kColours; ++i) {
        const bool grey = i == kColours;
        // 0.5 to the power 2.4 is about 0.189, so grey is expected at that part of the white's
        // light. The other colours hold just 0 and 1, which the power would leave as they are.
        const double scale = white * (grey ? std::pow(double(kGrey), 2.4) : 1.0);
        const itp_reference::Vector3 rgb =
            grey ? itp_reference::Vector3{1, 1, 1} : itp_reference::Vector3{kTopRow[i].r, kTopRow[i].g, kTopRow[i].b};
        // The matrix applies to linear light, so the scaling to absolute light and the change of
        // primaries both come before the PQ curve inside ITPFromPQ.
        const itp_reference::Vector3 rgb2020 =
            itp_reference::Multiply(itp_reference::Rec709ToRec2020(), {scale * rgb[0], scale * rgb[1], scale * rgb[2]});
        ExpectITP(values, i, itp_reference::ITPFromPQ(rgb2020), 2e-6, grey ? "grey" : kTopRow[i].name);
    }
}

// With the scene preference the BT.709 frame is scene referred: its white is the HLG reference
// white in scene light. Full-intensity colours only, so no assumption about BT.709 scene light
// between 0 and 1 enters.
TEST_F(ColorAccuracyTest, Rec709ColoursMeasureAsTheirBT2100HLGValuesWhenScenePreferred) {
    const ScopedDebugEntry scenePreferred(kScenePreferred, "true");
    // The grey point is left out here; each channel is 0 or 1, so the expected light is the matrix
    // applied to the white level or to zero.
    const Values values = ITP(FrameObject(Rec709ColourFrame()), kTopRowX, kTopRowY);
    ASSERT_EQ(values.size(), 3u * kColours);
    const double white = itp_reference::HLGReferenceWhite();
    for (int i = 0; i < kColours; ++i) {
        const Colour& c = kTopRow[i];
        const itp_reference::Vector3 rgb2020 =
            itp_reference::Multiply(itp_reference::Rec709ToRec2020(), {white * c.r, white * c.g, white * c.b});
        ExpectITP(values, i, itp_reference::ITPFromHLG(rgb2020), 2e-6, c.name);
    }
}

// Frames already in a working colour space are copied unchanged, so ITP comes straight from the
// samples: T = 0.5 Ct and P = Cp for PQ; HLG chroma brought to the PQ scale (BT.2100 Table 7).
TEST_F(ColorAccuracyTest, SamplesBecomeITPByTheReferenceOfTheFrame) {
    constexpr float v = 0.125f, u = -0.25f, y = 0.5f;
    // The factors are about 0.912 and 1.888. From u = -0.25 and v = 0.125 an HLG frame should give
    // T near -0.228 and P near 0.236, where a PQ frame gives -0.125 and 0.125.
    const double hlgT = 0.5 * 7003.0 / 3840.0, hlgP = 17390.0 / 9212.0;
    struct Case {
        const char* name;
        ColorSpace colorSpace;
        bool scenePreferred;
        double t, p;
    };
    const Case cases[] = {
        {"PQ, either reference", ICtCp(16, false), false, 0.5, 1.0},
        {"PQ, display referred, scene preferred", WithReference(ICtCp(16, false), 0), true, 0.5, 1.0},
        {"HLG, scene referred", ICtCp(18, true), false, hlgT, hlgP},
        {"HLG, scene referred, scene preferred", ICtCp(18, true), true, hlgT, hlgP},
        {"not colour managed", ColorSpace::NonColorManaged(), false, 0.5, 1.0},
    };
    for (const Case& c : cases) {
        // The optional limits the preference to one pass of the loop: it is destroyed with the
        // iteration, so the cases that do not ask for the preference run without it.
        std::optional<ScopedDebugEntry> preference;
        if (c.scenePreferred) preference.emplace(kScenePreferred, "true");
        // The frame is one flat colour, so the point (1, 2) stands for all of it; it only has to
        // lie inside the 4 by 3 frame.
        const Values values = ITP(FrameObject(VUYFrame(c.colorSpace, v, u, y)), {1}, {2});
        ASSERT_EQ(values.size(), 3u) << c.name;
        EXPECT_EQ(values[0], y) << c.name;
        EXPECT_NEAR(values[1], u * c.t, 2e-7) << c.name;
        EXPECT_NEAR(values[2], v * c.p, 2e-7) << c.name;
    }
}

TEST_F(ColorAccuracyTest, TopPictureRowIsTestPointRowZero) {
    const Frame frame = VUYFrame(ICtCp(16, false), 0, 0, 0.25f, 2, 3);
    // Top and bottom get different values and the middle row keeps 0.25, so a picture read upside
    // down would give 0.5 first and 0.75 last.
    frame_test::Set(frame, 1, 0, PixelF{0, 0, 0.75f, 1});  // top row
    frame_test::Set(frame, 1, 2, PixelF{0, 0, 0.5f, 1});   // bottom row
    const Values values = ITP(FrameObject(frame), {1, 1, 1}, {0, 1, 2});
    ASSERT_EQ(values.size(), 9u);
    EXPECT_EQ(values[0], 0.75f);
    EXPECT_EQ(values[3], 0.25f);
    EXPECT_EQ(values[6], 0.5f);
}

TEST_F(ColorAccuracyTest, DeltaITPIs720TimesTheDistance) {
    const ColorSpace pq = ICtCp(16, false);
    const ScriptObjectPtr reference = FrameObject(VUYFrame(pq, 0.05f, 0.1f, 0.5f));
    struct Case {
        const char* name;
        float v, u, y;
        float expected;
    };
    const Case cases[] = {
        {"same", 0.05f, 0.1f, 0.5f, 0.0f},
        {"I by 0.01", 0.05f, 0.1f, 0.51f, 7.2f},
        {"T by 0.01 (Ct by 0.02)", 0.05f, 0.12f, 0.5f, 7.2f},
        {"P by 0.01", 0.06f, 0.1f, 0.5f, 7.2f},
        {"I by 0.03 and T by 0.04", 0.05f, 0.18f, 0.53f, 36.0f},
    };
    for (const Case& c : cases) {
        const Values delta = Delta(reference, FrameObject(VUYFrame(pq, c.v, c.u, c.y)), {0, 3, 1}, {0, 2, 1});
        ASSERT_EQ(delta.size(), 3u) << c.name;
        // The factor 720 also enlarges rounding: floats near 0.5 are about 6e-8 apart, which
        // becomes some 4e-5 in the result, so the tolerance is wider than for the ITP values.
        for (float value : delta) EXPECT_NEAR(value, c.expected, 2e-4) << c.name;
    }
}

TEST_F(ColorAccuracyTest, IdenticalFramesAreZeroApart) {
    const Frame frame = Rec709ColourFrame();
    const Values delta = Delta(FrameObject(frame), FrameObject(frame->Duplicate()), kTopRowX, kTopRowY);
    // Exactly zero is required, not nearly: equal samples have to go through equal arithmetic in
    // both frames.
    EXPECT_EQ(delta, Values(kColours, 0.0f));
}

TEST_F(ColorAccuracyTest, MismatchedDeltaITPCallsGiveTheEmptyList) {
    const Frame rec709 = Rec709ColourFrame();
    const ScriptObjectPtr a = FrameObject(rec709);
    const ScriptObjectPtr same = FrameObject(rec709->Duplicate());
    // The point (0, 0) used with this frame lies inside both frames, so the refusal cannot come
    // from the point.
    const ScriptObjectPtr smaller = FrameObject(frame_test::MakeFrame(kPixelFormat_BGRA_4444_32f, kColours, 1));
    const ScriptObjectPtr pq = FrameObject(
        frame_test::MakeFrame(kPixelFormat_BGRA_4444_32f, kColours, 2, frame_test::Named("BT.2100 PQ RGB Full")));
    const ScriptObjectPtr noFrame = FrameObject(Frame());
    const ScriptObjectPtr sceneReferred = FrameObject(VUYFrame(Rec709WithReference(1), 0, 0, 0.5f));
    const ScriptObjectPtr displayReferred = FrameObject(VUYFrame(Rec709WithReference(0), 0, 0, 0.5f));
    // The library calls these two colour spaces equivalent even when matching everything. The
    // refusal expected below therefore has to come from a separate comparison of their references.
    ASSERT_TRUE(CSC::AreColorSpacesEquivalent(Rec709WithReference(1), Rec709WithReference(0), kPixelFormat_Any,
                                              kPixelFormat_Any, kMatchColorSpace_All));
    struct Case {
        const char* name;
        ScriptObjectPtr a, b;
        Points x, y;
        unsigned int white;
    };
    // The frame is 8 by 2, so x = 8 and y = 2 are the first coordinates outside. In "x at the
    // width" the first point is fine and the answer is still empty: one bad point voids the whole
    // deltaITP list, while the ITP list keeps the points before it.
    const Case cases[] = {
        {"lists of different length", a, same, {0, 1}, {0}, 203},
        {"x at the width", a, same, {0, kColours}, {0, 0}, 203},
        {"y at the height", a, same, {0}, {2}, 203},
        {"frames of different size", a, smaller, {0}, {0}, 203},
        {"colour spaces not equivalent", a, pq, {0}, {0}, 203},
        {"scene referred against display referred", sceneReferred, displayReferred, {0}, {0}, 203},
        {"no frame", a, noFrame, {0}, {0}, 203},
        {"not a frame object", a, ScriptObjectPtr(), {0}, {0}, 203},
        {"graphics white 0", a, same, {0}, {0}, 0},
        {"graphics white above 10000", a, same, {0}, {0}, 10001},
    };
    for (const Case& c : cases) EXPECT_TRUE(Delta(c.a, c.b, c.x, c.y, c.white).empty()) << c.name;
    // Sanity: the same calls with fitting arguments answer.
    EXPECT_EQ(Delta(a, same, {0}, {0}).size(), 1u);
    // One that may be either takes the other's reference: both scene referred, HLG.
    const Values either = Delta(sceneReferred, FrameObject(VUYFrame(Rec709WithReference(2), 0, 0, 0.5f)), {0}, {0});
    EXPECT_EQ(either, Values{0.0f});
}

TEST_F(ColorAccuracyTest, TestPointOutsideTheFrameEndsTheITPList) {
    const ScriptObjectPtr frame = FrameObject(VUYFrame(ICtCp(16, false), 0, 0, 0.5f, 4, 3));
    // The first two points give six values and the third, x = 4, ends the list; the fourth would
    // fit but is not measured, so the list never has a gap that shifts later points.
    EXPECT_EQ(ITP(frame, {0, 1, 4, 2}, {0, 0, 0, 0}).size(), 6u);  // x equal to the width
    EXPECT_EQ(ITP(frame, {0, 1, 2}, {0, 3, 0}).size(), 3u);        // y equal to the height
    // This coordinate becomes -1 if it is turned into a signed int, and would then pass a test
    // that checks only for less than the width.
    EXPECT_EQ(ITP(frame, {0xFFFFFFFFu}, {0}).size(), 0u);
    EXPECT_TRUE(ITP(frame, {0, 1}, {0}).empty());  // lists of different length
    EXPECT_TRUE(ITP(frame, {}, {}).empty());
    EXPECT_TRUE(ITP(frame, {0}, {0}, 0).empty());
    EXPECT_TRUE(ITP(FrameObject(Frame()), {0}, {0}).empty());
    EXPECT_TRUE(ITP(ScriptObjectPtr(), {0}, {0}).empty());
}

TEST_F(ColorAccuracyTest, ObjectsOfAnotherClassAreRefusedAtTheBoundary) {
    const ScriptObjectPtr colorSpace = Create(context_, "ColorSpace");
    // A null object gives an empty list, but an object of the wrong class throws, so the two
    // mistakes reach the caller in different ways.
    EXPECT_THROW(ITP(colorSpace, {0}, {0}), ScriptValueException);
}

// The optimized conversion is off while the copy runs and the entry holds its value afterwards,
// whatever it held (also nothing) and whichever method ran.
TEST_F(ColorAccuracyTest, OptimizedConversionIsOffDuringTheCopyOnly) {
    // "sometimes" is neither of the two switch values; it has to come back letter for letter, so
    // the entry must be kept as text and not as a flag.
    for (const std::string& before : {kUnset, std::string("true"), std::string("false"), std::string("sometimes")}) {
        for (const bool delta : {false, true}) {
            if (before != kUnset) DebugDatabase::Instance().SetEntry(kOptimizedEntry, before);
            std::vector<std::string> seen;
            const Frame frame = ObservingFrame::Wrap(Rec709ColourFrame(), [&] { seen.push_back(Entry()); });
            const ScriptObjectPtr object = FrameObject(frame);
            const Values values = delta ? Delta(object, object, {2}, {0}) : ITP(object, {2}, {0});
            EXPECT_FALSE(values.empty());
            // Fatal because back() on an empty vector is undefined; it also shows that the frame
            // was really read through the observer.
            ASSERT_FALSE(seen.empty());
            EXPECT_EQ(seen.back(), "false") << "during the copy";
            EXPECT_EQ(Entry(), before) << "after " << (delta ? "deltaITP" : "getITPValuesForTestPoints");
            DebugDatabase::Instance().RemoveEntry(kOptimizedEntry);
        }
    }
}

TEST_F(ColorAccuracyTest, AValueWrittenDuringTheCopyIsKept) {
    DebugDatabase::Instance().SetEntry(kOptimizedEntry, "true");
    bool written = false;
    const Frame frame = ObservingFrame::Wrap(Rec709ColourFrame(), [&] {
        // Writes once only, so the check at the end sees a value set in the middle of the
        // measurement and not one renewed by a later callback.
        if (written) return;
        written = true;
        DebugDatabase::Instance().SetEntry(kOptimizedEntry, "custom");
    });
    EXPECT_FALSE(ITP(FrameObject(frame), {0}, {0}).empty());
    EXPECT_TRUE(written);
    // The value from before the copy was "true"; putting it back without looking at the entry
    // would wipe out this write.
    EXPECT_EQ(Entry(), "custom");
}

// Overlapping switch-offs that end in the other order than they began.
TEST(OptimizedConversionPause, OverlapsRestoreAfterTheLastWhateverTheOrder) {
    for (const std::string& before : {kUnset, std::string("true"), std::string("false")}) {
        if (before != kUnset) DebugDatabase::Instance().SetEntry(kOptimizedEntry, before);
        // Held in optionals so that each pause can be ended by reset() at a chosen moment; plain
        // scoped objects would always end in the reverse of their starting order.
        std::optional<CSC::Scripting::OptimizedConversionPause> first, second;
        first.emplace();
        second.emplace();
        first.reset();
        // The pause that saw the starting value has ended first. If each pause simply put back
        // what it found, the switch would be on again here while the second still runs.
        EXPECT_EQ(Entry(), "false") << "while the second runs";
        DebugDatabase::Instance().SetEntry(kOptimizedEntry, "meanwhile");
        // This pause begins while another is active, yet finds a value that no pause wrote. That
        // value has to replace the remembered one and be what comes back at the end.
        first.emplace();  // a third starts after another caller wrote
        EXPECT_EQ(Entry(), "false");
        second.reset();
        EXPECT_EQ(Entry(), "false") << "while the third runs";
        first.reset();
        EXPECT_EQ(Entry(), "meanwhile");

        // Back to the starting state for a second round, first in, first out again, but with no
        // write in between: now the starting value itself has to return.
        DebugDatabase::Instance().RemoveEntry(kOptimizedEntry);
        if (before != kUnset) DebugDatabase::Instance().SetEntry(kOptimizedEntry, before);
        first.emplace();
        second.emplace();
        first.reset();
        second.reset();
        EXPECT_EQ(Entry(), before);
        DebugDatabase::Instance().RemoveEntry(kOptimizedEntry);
    }
}

}  // namespace

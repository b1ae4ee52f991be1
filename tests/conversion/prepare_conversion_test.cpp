// SPDX-License-Identifier: BSD-3-Clause
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CSC/ConvertFrame.h"
#include "ResultCodes.h"
#include "conversion/ConversionKey.h"
#include "conversion/PrepareConversion.h"
#include "fake_converters.h"
#include "framelibrary.h"
#include "qex.h"
#include "renderer.h"

namespace {

using csctest::CountingFactory;
using csctest::FactoryRequest;
using csctest::RecordingConverter;

// The fields follow the order of the sink's parameters, which the brace initialisation in
// TraceCapture relies on.
struct TraceRecord {
    int level;
    std::string category;
    std::string message;
};

// Routes the front end's trace category into a list for the duration of a test.
class TraceCapture {
public:
    TraceCapture() {
        // The sink captures this, so the object must stay where it is while the sink is installed.
        // The sink that was there before is kept for the destructor.
        previous_ = zel::SetTraceSink([this](int level, const std::string& category, const std::string& message) {
            std::lock_guard<std::mutex> lock(mutex_);
            records_.push_back({level, category, message});
        });
        zel::SetTraceLevel(CSC::kFrontEndTraceCategory, CSC::kFrontEndTraceLevel);
    }
    ~TraceCapture() {
        // The destructor body runs before the members are destroyed, so the sink that refers to
        // mutex_ and records_ is replaced while both still exist.
        zel::SetTraceSink(previous_);
        // Drops the trace level set by the constructor, and any level a test set later, so that
        // they do not reach the next test.
        zel::ResetTraceConfiguration();
    }
    // Returns a copy made under the lock, so the caller can walk it while new records arrive.
    std::vector<TraceRecord> Records() {
        std::lock_guard<std::mutex> lock(mutex_);
        return records_;
    }
    // Works on the copy from Records() and must not hold mutex_ itself: the mutex is not
    // recursive, and locking it twice on one thread is undefined.
    std::vector<std::string> Messages() {
        std::vector<std::string> messages;
        for (const auto& record : Records()) messages.push_back(record.message);
        return messages;
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        records_.clear();
    }

private:
    // Guards records_, which the sink appends to and the accessors copy or clear.
    std::mutex mutex_;
    std::vector<TraceRecord> records_;
    zel::TraceSink previous_;
};

// The front end accepts kRGB and kYUV and rejects kDV. The tests use kDV wherever a format has to
// fail.
const zel::PixelFormat kRGB = zel::kPixelFormat_BGRA_4444_32f;
const zel::PixelFormat kYUV = zel::kPixelFormat_VUYA_4444_32f;
const zel::PixelFormat kDV = zel::kPixelFormat_NTSCDV25;

class FrontEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        QEX::SetApplicationType(0);
        zel::DebugDatabase::Instance().RemoveEntry(CSC::kScenePreferredSwitch);
    }
    // Repeats SetUp's reset for the tests that follow, which may belong to another fixture and not
    // reset anything themselves. It also runs when an ASSERT ends the test early.
    void TearDown() override {
        QEX::SetApplicationType(0);
        zel::DebugDatabase::Instance().RemoveEntry(CSC::kScenePreferredSwitch);
    }

    // Clears both outputs before the call, so that afterwards an empty converter or a key equal to
    // untouchedKey means that this call did not write it, not that an earlier one left it behind.
    int Prepare(const zel::ColorSpace& source, zel::PixelFormat sourceFormat, const zel::ColorSpace& destination,
                zel::PixelFormat destinationFormat, const zel::ColorManagementSettings& settings = {}) {
        converter.reset();
        key = untouchedKey;
        return CSC::PrepareConversion(cache, source, sourceFormat, destination, destinationFormat, settings, converter,
                                      key);
    }

    // Fills the guid with a fixed non-zero pattern, so a call that zeroed the key would be noticed
    // as well as one that wrote a real one.
    static zel::Guid MarkedKey() {
        zel::Guid guid;
        guid.bytes.fill(0xEE);
        return guid;
    }

    const zel::ColorSpace bt709 = zel::ZELColorSpaceFromSDKPredefinedColorSpace("BT.709");
    const zel::ColorSpace bt2020 = zel::ZELColorSpaceFromSDKPredefinedColorSpace("BT.2020 NCL");
    const zel::ColorSpace pq = zel::ZELColorSpaceFromSDKPredefinedColorSpace("BT.2100 PQ RGB Full");
    const zel::Guid untouchedKey = MarkedKey();

    // Must stay declared before cache: members are initialised in declaration order, and the
    // cache's initialiser calls factory.AsFactory().
    CountingFactory factory;
    CSC::ConverterCache cache{factory.AsFactory()};
    CSC::ConverterHandle converter;
    zel::Guid key;
};

// ----------------------------------------------------------------------------------------------
// Every outcome of the front end, through PrepareConversion and both entry points.

struct FailureRow {
    const char* name;
    // Non-zero in the two rows that test the host gate; 0 lets the later checks run.
    int applicationType;
    bool emptySource;
    bool emptyDestination;
    // The graphics white luminance in cd/m2. The rows with 0.5 and 10001 lie just outside the
    // accepted range of 1 to 10000, and 203 lies inside it.
    float white;
    zel::PixelFormat sourceFormat;
    zel::PixelFormat destinationFormat;
    // Uses bt2020 on both sides instead of bt2020 to pq. It has no effect when emptyDestination is
    // set.
    bool sameColorSpace;
    // What PrepareConversion returns. The ConvertFrame entry points are expected to fail in every
    // row, including those with 0 here.
    int prepareResult;
};

// Apart from the host rows, each row breaks one condition and keeps the rest valid, so a failure
// can be traced to one check. The row with both formats rejected is the exception.
const FailureRow kFailureRows[] = {
    // The host gate comes before every check, so even empty colour spaces pass it with 0.
    {"host type 2", 2, true, true, 203, kRGB, kRGB, false, 0},
    {"host type 16", 16, true, true, 0.5f, kDV, kDV, false, 0},
    {"empty source", 0, true, false, 203, kRGB, kRGB, false, CSC::kResultFailure},
    {"empty destination", 0, false, true, 203, kRGB, kRGB, false, CSC::kResultFailure},
    {"settings below 1 cd/m2", 0, false, false, 0.5f, kRGB, kRGB, false, CSC::kResultFailure},
    {"settings above 10000 cd/m2", 0, false, false, 10001, kRGB, kRGB, false, CSC::kResultFailure},
    {"source format rejected", 0, false, false, 203, kDV, kRGB, false, CSC::kResultFailure},
    {"destination format rejected", 0, false, false, 203, kRGB, kDV, false, CSC::kResultFailure},
    {"both formats rejected", 0, false, false, 203, kDV, kDV, false, CSC::kResultFailure},
    {"equivalent colour spaces", 0, false, false, 203, kRGB, kRGB, true, 0},
};

TEST_F(FrontEndTest, FailureTableLeavesEverythingUntouched) {
    for (const FailureRow& row : kFailureRows) {
        SCOPED_TRACE(row.name);
        QEX::SetApplicationType(row.applicationType);
        const zel::ColorSpace source = row.emptySource ? zel::ColorSpace() : bt2020;
        // An empty destination is chosen first, then the equivalent space, then pq, so a row with
        // no flags set is an ordinary bt2020 to pq conversion.
        const zel::ColorSpace destination = row.emptyDestination ? zel::ColorSpace() : row.sameColorSpace ? bt2020 : pq;
        const zel::ColorManagementSettings settings{zel::GraphicsWhiteLuminance{row.white}};

        EXPECT_EQ(Prepare(source, row.sourceFormat, destination, row.destinationFormat, settings), row.prepareResult);
        // A return of 0 does not promise a converter: the host rows and the equivalent row succeed
        // with an empty handle. Callers have to test the handle as well as the result.
        EXPECT_FALSE(converter);
        EXPECT_EQ(key, untouchedKey);

        zel::InterfaceRef<zel::IVideoFrame> frame;
        // The frame is kRGB whatever formats the row names. The calls are expected to fail before
        // any conversion, so it serves only to show that the reference is left alone.
        ASSERT_EQ(VF::CreateVideoFrame(frame, kRGB, 2, 2, zel::PixelAspectRatio(), source, false, false), 0);
        // A second reference to the same frame, so SameObject can tell whether the entry point put
        // another frame in its place.
        const zel::InterfaceRef<zel::IVideoFrame> before = frame;
        // The entry point turns "0 but no converter" into kResultFailure, so a caller is not told
        // that an unconverted frame was converted.
        EXPECT_EQ(CSC::ConvertFrameWithCache(cache, frame, source, row.sourceFormat, destination, row.destinationFormat,
                                             settings),
                  CSC::kResultFailure);
        EXPECT_TRUE(frame.SameObject(before));
        // The same request through the entry point that takes no cache argument, which must refuse
        // it in the same way.
        EXPECT_EQ(CSC::ConvertFrame(frame, source, row.sourceFormat, destination, row.destinationFormat, settings),
                  CSC::kResultFailure);
        EXPECT_TRUE(frame.SameObject(before));

        float sourcePixels[8] = {0.25f, 0.5f, 0.75f, 1, 0.1f, 0.2f, 0.3f, 1};
        float destinationPixels[8] = {};
        // Two pixels of four floats make 2 * 4 * 4 = 32 bytes per row. The destination starts as
        // zeros and the source is never zero, so even a plain copy would show up in the comparison
        // below.
        EXPECT_EQ(CSC::ConvertFrame(sourcePixels, destinationPixels, 2, 1, source, row.sourceFormat, 32, destination,
                                    row.destinationFormat, 32, settings),
                  CSC::kResultFailure);
        const float zeros[8] = {};
        EXPECT_EQ(std::memcmp(destinationPixels, zeros, sizeof zeros), 0);
        EXPECT_EQ(sourcePixels[0], 0.25f);
    }
    // Over all rows the factory was never asked and nothing was stored, so each refusal came
    // before the cache lookup could build a converter.
    EXPECT_EQ(factory.calls.load(), 0);
    EXPECT_EQ(cache.Size(), 0u);
}

TEST_F(FrontEndTest, NoConverterKindGivesFailureAndAsksAgain) {
    // A factory that answers with an empty handle, which stands for a pair that no converter kind
    // covers.
    CountingFactory none([](const FactoryRequest&) { return CSC::ConverterHandle(); });
    CSC::ConverterCache emptyCache(none.AsFactory());
    // A camera-log model space has no ICC equivalent, so against an OpenColorIO space it is
    // compared by Guid: not equivalent, and no converter kind pairs model with OpenColorIO.
    const zel::ColorSpace log = zel::ZELColorSpaceFromSDKPredefinedColorSpace("Sony S-Log3/S-Gamut3");
    const zel::ColorSpace aces = zel::ColorSpace::OCIO("", "ACES2065-1");
    {
        CSC::ConverterHandle handle;
        zel::Guid written = untouchedKey;
        // Unlike the refusals in the failure table, this request passes every check. The key is
        // therefore derived and written, and the result is 0, although the handle stays empty.
        EXPECT_EQ(CSC::PrepareConversion(emptyCache, log, kRGB, aces, kRGB, {}, handle, written), 0);
        EXPECT_FALSE(handle);
        EXPECT_NE(written, untouchedKey);
    }
    float pixels[4] = {0.5f, 0.5f, 0.5f, 1};
    // The one-pixel buffer serves as source and destination; a row is 4 floats, or 16 bytes.
    EXPECT_EQ(CSC::ConvertFrameWithCache(emptyCache, pixels, pixels, 1, 1, log, kRGB, 16, aces, kRGB, 16, {}),
              CSC::kResultFailure);
    // PrepareConversion and ConvertFrameWithCache each asked the factory once. An empty answer is
    // not stored, so the same key is asked for again instead of being remembered as a failure.
    EXPECT_EQ(none.calls.load(), 2);
    EXPECT_EQ(emptyCache.Size(), 0u);
    // The process-wide factory has no kind for this pair either.
    EXPECT_EQ(CSC::ConvertFrame(pixels, pixels, 1, 1, log, kRGB, 16, aces, kRGB, 16, {}), CSC::kResultFailure);
}

TEST_F(FrontEndTest, ConverterResultPassesThroughUnchanged) {
    // The converter reports kResultBadArgument, which differs from the front end's own
    // kResultFailure, so the checks show whose result came back.
    auto recording = std::make_shared<RecordingConverter>(CSC::kResultBadArgument);
    CountingFactory fixed([recording](const FactoryRequest&) { return recording; });
    CSC::ConverterCache fixedCache(fixed.AsFactory());

    float source[8] = {};
    float destination[8] = {};
    // The row sizes of 48 and 64 bytes differ from each other and from the 32 bytes that two float
    // pixels need. Swapped or recomputed values would therefore be noticed.
    EXPECT_EQ(CSC::ConvertFrameWithCache(fixedCache, source, destination, 2, 1, bt709, kRGB, 48, pq, kYUV, 64, {}),
              CSC::kResultBadArgument);
    EXPECT_EQ(recording->bufferCalls.load(), 1);
    EXPECT_EQ(recording->lastSource, source);
    EXPECT_EQ(recording->lastSourceRowBytes, 48);
    EXPECT_EQ(recording->lastDestination, destination);
    EXPECT_EQ(recording->lastDestinationRowBytes, 64);
    EXPECT_EQ(recording->lastWidth, 2);
    EXPECT_EQ(recording->lastHeight, 1);
    // The converter is handed the key it was cached under.
    EXPECT_EQ(fixedCache.Find(recording->lastKey), recording);

    zel::InterfaceRef<zel::IVideoFrame> frame;
    ASSERT_EQ(VF::CreateVideoFrame(frame, kRGB, 1, 1, zel::PixelAspectRatio(), bt709, false, false), 0);
    // The destination format is now kRGB instead of kYUV, which makes a second key. The frame
    // entry point must also reach the converter's frame method, not its buffer method.
    EXPECT_EQ(CSC::ConvertFrameWithCache(fixedCache, frame, bt709, kRGB, pq, kRGB, {}), CSC::kResultBadArgument);
    EXPECT_EQ(recording->frameCalls.load(), 1);
    // The handle is the same object for both keys, so this checks that lastKey was updated to a
    // key the cache knows.
    EXPECT_EQ(fixedCache.Find(recording->lastKey), recording);
    EXPECT_EQ(fixed.calls.load(), 2);  // two format pairs, two keys
}

// Exceptions from below pass through the entry points untouched; the cache stays usable.
TEST_F(FrontEndTest, ExceptionsPassThrough) {
    // Throws while the cache is building. The lambda names its return type because a body that
    // only throws would otherwise be deduced as void.
    CountingFactory throwing([](const FactoryRequest&) -> CSC::ConverterHandle {
        throw zel::zel_exception("constructor failed", 0xF865001Eu);
    });
    CSC::ConverterCache throwingCache(throwing.AsFactory());
    float pixels[4] = {};
    EXPECT_THROW(CSC::ConvertFrameWithCache(throwingCache, pixels, pixels, 1, 1, bt709, kRGB, 16, pq, kRGB, 16, {}),
                 zel::zel_exception);
    // A failed construction must leave no half-made entry behind that a later request could find.
    EXPECT_EQ(throwingCache.Size(), 0u);

    // A converter dereferencing an empty frame reference throws the null-pointer exception.
    class Dereferencing : public RecordingConverter {
    public:
        // Reads through the reference without testing it, so an empty frame raises the exception
        // inside the converter, after the front end and the cache have done their part.
        int ConvertVideoFrame(zel::InterfaceRef<zel::IVideoFrame>& frame, const zel::Guid*) override {
            return frame->GetBounds().width;
        }
    };
    CountingFactory dereferencing([](const FactoryRequest&) { return std::make_shared<Dereferencing>(); });
    CSC::ConverterCache dereferencingCache(dereferencing.AsFactory());
    zel::InterfaceRef<zel::IVideoFrame> empty;
    EXPECT_THROW(CSC::ConvertFrameWithCache(dereferencingCache, empty, bt709, kRGB, pq, kRGB, {}),
                 zel::NullPtrException);
    // Here the construction succeeded and only the conversion threw, so the entry stays. This
    // contrasts with the size of 0 after the throwing factory.
    EXPECT_EQ(dereferencingCache.Size(), 1u);
}

// ----------------------------------------------------------------------------------------------
// Pixel formats and their traces.

TEST(PixelFormatAcceptance, KindOrLastCharacter) {
    // The code and the properties are given separately so that each row can vary one of the two
    // acceptance rules.
    struct Row {
        std::uint32_t code;
        std::uint32_t properties;
        bool accepted;
    };
    // The kind sits in bits 19 and 20 of the properties: 0x80000 is kind 1, the accepted one.
    // Without it, the last character decides. '_' (0x5f) and '@' (0x40) pass, while 'A' (0x41)
    // does not, so the rule is not a range between the two. An accepted last character also
    // overrides a rejected kind, as the row with '@' and kind 3 shows.
    const Row rows[] = {
        {zel::FourCC('B', 'G', 'R', 'A'), 0x80000, true},            // uncompressed kind
        {zel::FourCC('B', 'G', 'R', 'A'), 0x80000 | 0x7FFFF, true},  // other bits do not matter
        {zel::FourCC('B', 'G', 'R', 'A'), 0, false},
        {zel::FourCC('B', 'G', 'R', 'A'), 0x100000, false},  // kind 2 (DV)
        {zel::FourCC('B', 'G', 'R', 'A'), 0x180000, false},  // kind 3
        {zel::FourCC('a', 'b', 'c', '_'), 0, true},          // 0x5f
        {zel::FourCC('a', 'b', 'c', '@'), 0x180000, true},   // 0x40
        {zel::FourCC('_', 'b', 'c', 'd'), 0, false},         // only the last character counts
        {zel::FourCC('a', 'b', 'c', '?'), 0, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(CSC::IsAcceptedPixelFormat(zel::PixelFormat{row.code, row.properties}), row.accepted)
            << std::hex << row.code << " " << row.properties;
    }
    // Predefined formats against the same rule: the two uncompressed ones pass and the DV one does
    // not.
    EXPECT_TRUE(CSC::IsAcceptedPixelFormat(zel::kPixelFormat_VUYA_4444_8u_709));
    EXPECT_TRUE(CSC::IsAcceptedPixelFormat(zel::kPixelFormat_UYVY_422_8u));
    EXPECT_FALSE(CSC::IsAcceptedPixelFormat(zel::kPixelFormat_PAL_DV100_1080i));
}

// The text is read from the highest byte down. In these rows bytes below 0x20 become spaces and
// bytes from 0x80 up become '?', while 0x7F is kept. For example, 0x01804142 splits into 01, 80,
// 41, 42 and gives a space, '?', 'A' and 'B'.
TEST(FourCharacterCode, TextOfCodes) {
    EXPECT_EQ(CSC::FourCharacterCodeText(1111970369u), "BGRA");  // 0x42475241
    EXPECT_EQ(CSC::FourCharacterCodeText(0x01804142u), " ?AB");
    EXPECT_EQ(CSC::FourCharacterCodeText(0x1F207F80u), "  \x7F?");
    EXPECT_EQ(CSC::FourCharacterCodeText(0u), "    ");
    EXPECT_EQ(CSC::FourCharacterCodeText(0xFFFFFFFFu), "????");
}

TEST_F(FrontEndTest, AcceptedFormatByLastCharacterReachesTheFactory) {
    // The properties are 0, so the kind does not qualify and the format is accepted for its final
    // '_' alone.
    const zel::PixelFormat underscore{zel::FourCC('a', 'b', 'c', '_'), 0};
    EXPECT_EQ(Prepare(bt2020, underscore, pq, kRGB), 0);
    EXPECT_TRUE(converter);
    ASSERT_EQ(factory.calls.load(), 1);
    // The format must arrive in the request as it was given, not mapped to a known one.
    EXPECT_EQ(factory.Requests().at(0).sourceFormat, underscore);
}

TEST_F(FrontEndTest, RejectedFormatsTraceSourceThenDestination) {
    TraceCapture capture;
    // The code holds a control byte and a byte above 0x7F, so the messages also show that the text
    // of the code is made printable.
    const zel::PixelFormat odd{0x01804142u, 0};
    // A rejected source does not end the checks: the destination is tested and traced too before
    // the failure is returned. That is why two records are expected, with the source first.
    EXPECT_EQ(Prepare(bt2020, odd, pq, kDV), CSC::kResultFailure);
    const auto records = capture.Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].message, "Source pixel format invalid:  ?AB Dest is: dvsn\r\n");
    EXPECT_EQ(records[1].message, "Destination pixel format invalid: dvsn Source is:  ?AB\r\n");
    for (const auto& record : records) {
        EXPECT_EQ(record.level, 5);
        EXPECT_EQ(record.category, "CSCImpl");
    }

    // Without this the next comparison would also see the two records above, because Messages()
    // returns everything gathered since the last Clear().
    capture.Clear();
    // Only the source is bad here, so a single message is expected; it still names the accepted
    // format on the other side.
    EXPECT_EQ(Prepare(bt2020, kDV, pq, kRGB), CSC::kResultFailure);
    EXPECT_EQ(capture.Messages(), std::vector<std::string>{"Source pixel format invalid: dvsn Dest is: BGRA\r\n"});

    capture.Clear();
    EXPECT_EQ(Prepare(bt2020, kYUV, pq, kDV), CSC::kResultFailure);
    EXPECT_EQ(capture.Messages(),
              std::vector<std::string>{"Destination pixel format invalid: dvsn Source is: VUYA\r\n"});
    EXPECT_EQ(factory.calls.load(), 0);
}

// Each site asks again after every change of the trace configuration.
TEST_F(FrontEndTest, TraceSitesFollowConfigurationChanges) {
    TraceCapture capture;
    // The messages are written at level 5, so a category limit of 4 must silence them without
    // changing the result of the call.
    zel::SetTraceLevel(CSC::kFrontEndTraceCategory, 4);
    EXPECT_EQ(Prepare(bt2020, kDV, pq, kDV), CSC::kResultFailure);
    EXPECT_TRUE(capture.Records().empty());

    zel::SetTraceLevel(CSC::kFrontEndTraceCategory, 5);
    // The same call sites as before now have to speak. A site that had remembered its first answer
    // would stay silent and leave the count at 0.
    EXPECT_EQ(Prepare(bt2020, kDV, pq, kDV), CSC::kResultFailure);
    EXPECT_EQ(capture.Records().size(), 2u);

    // Turns the category off again. The count below stays at the 2 records of the previous call,
    // which shows that the sites also notice a change in this direction.
    zel::SetTraceLevel(CSC::kFrontEndTraceCategory, -1);
    EXPECT_EQ(Prepare(bt2020, kDV, pq, kDV), CSC::kResultFailure);
    EXPECT_EQ(capture.Records().size(), 2u);
}

TEST_F(FrontEndTest, HostGateWritesNoTrace) {
    TraceCapture capture;
    QEX::SetApplicationType(2);
    // The spaces are empty and the formats rejected, so without the gate this call would fail. The
    // 0, the empty trace and the marked key show that none of those checks was reached.
    EXPECT_EQ(Prepare(zel::ColorSpace(), kDV, zel::ColorSpace(), kDV), 0);
    EXPECT_TRUE(capture.Records().empty());
    EXPECT_EQ(key, untouchedKey);
}

// ----------------------------------------------------------------------------------------------
// What enters the key.

TEST_F(FrontEndTest, ScenePreferredSwitchIsReadOnEveryCall) {
    auto& database = zel::DebugDatabase::Instance();
    // With the switch entry removed by SetUp, this call gives the baseline key and converter that
    // the later calls are compared with.
    ASSERT_EQ(Prepare(bt709, kRGB, pq, kRGB), 0);
    const zel::Guid offKey = key;
    const auto offConverter = converter;
    // Ties the key to its inputs: the one PrepareConversion writes must equal the one derived
    // directly with scenePreferred false.
    EXPECT_EQ(offKey, CSC::DeriveConversionKey(bt709, pq, kRGB, kRGB, false, zel::ColorManagementSettings()));

    // Only the exact text "true" turns it on.
    for (const char* text : {"True", "TRUE", "1", "yes", "true ", ""}) {
        // The comparison is exact, so different case, a trailing space or another affirmative word
        // all leave the switch off and find the baseline entry again.
        database.SetEntry(CSC::kScenePreferredSwitch, text);
        ASSERT_EQ(Prepare(bt709, kRGB, pq, kRGB), 0);
        EXPECT_EQ(key, offKey) << "'" << text << "'";
        EXPECT_EQ(converter, offConverter);
    }
    database.SetEntry(CSC::kScenePreferredSwitch, "true");
    ASSERT_EQ(Prepare(bt709, kRGB, pq, kRGB), 0);
    // The flag is part of the key, so turning it on leads to a second converter and leaves the
    // first one in the cache.
    EXPECT_EQ(key, CSC::DeriveConversionKey(bt709, pq, kRGB, kRGB, true, zel::ColorManagementSettings()));
    EXPECT_NE(converter, offConverter);
    EXPECT_EQ(cache.Size(), 2u);
    ASSERT_EQ(factory.calls.load(), 2);
    EXPECT_FALSE(factory.Requests().at(0).scenePreferred);
    EXPECT_TRUE(factory.Requests().at(1).scenePreferred);

    // Back to off: the original converter is found under its old key and nothing new is built.
    database.SetEntry(CSC::kScenePreferredSwitch, "false");
    ASSERT_EQ(Prepare(bt709, kRGB, pq, kRGB), 0);
    EXPECT_EQ(converter, offConverter);
    EXPECT_EQ(cache.Size(), 2u);
}

TEST_F(FrontEndTest, SettingsMakeSeparateEntries) {
    // The two settings differ in graphics white alone, so this value by itself must be enough to
    // separate the entries.
    const zel::ColorManagementSettings dim{zel::GraphicsWhiteLuminance{100.0f}};
    const zel::ColorManagementSettings bright{zel::GraphicsWhiteLuminance{300.0f}};
    ASSERT_EQ(Prepare(bt709, kRGB, pq, kRGB, dim), 0);
    const auto first = converter;
    ASSERT_EQ(Prepare(bt709, kRGB, pq, kRGB, bright), 0);
    EXPECT_NE(converter, first);
    // Asking for dim again after bright has to return the first converter, which shows that the
    // second entry was added beside it and did not replace it.
    ASSERT_EQ(Prepare(bt709, kRGB, pq, kRGB, dim), 0);
    EXPECT_EQ(converter, first);
    EXPECT_EQ(cache.Size(), 2u);
    // The second request must carry the value of 300 to the factory. A converter built with other
    // settings than its key names would give wrong results to every later caller with that key.
    EXPECT_EQ(factory.Requests().at(1).settings.GetGraphicsWhiteLuminance().value, 300.0f);
}

TEST_F(FrontEndTest, WorkingSpaceIsReplacedWhereItDoesNotSuitTheFormat) {
    const zel::ColorSpace or709 = zel::WorkingSpace::OR709();
    const zel::PixelFormat kRGB8 = zel::kPixelFormat_BGRA_4444_8u;

    // Float RGB (bit 0 clear, bit 4 set) is what the working space describes: kept.
    ASSERT_EQ(Prepare(or709, kRGB, bt2020, kRGB), 0);
    // Compares the space in the request that reached the factory, where a replacement would be
    // visible.
    EXPECT_EQ(factory.Requests().back().source.ToGuid(), or709.ToGuid());
    EXPECT_EQ(key, CSC::DeriveConversionKey(or709, bt2020, kRGB, kRGB, false, zel::ColorManagementSettings()));

    // YUV (bit 0 set) and integer RGB (bit 4 clear): the renderer's colour space for the format
    // stands in, and the two requests share one entry.
    for (zel::PixelFormat format : {kYUV, kRGB8}) {
        // Names the format in a failure message, since both formats run through the same
        // assertions.
        SCOPED_TRACE(CSC::FourCharacterCodeText(format.code));
        // Asks the renderer for the colour space it ties to the format, which is the value the
        // front end is expected to substitute.
        const zel::ColorSpace renderer = IR_PixelFormatToColorSpace(IR_ZELPixelFormatToIRPixelFormat(format));
        // Without a renderer space that exists and differs from or709, the checks below could pass
        // although nothing had been replaced.
        ASSERT_FALSE(renderer.empty());
        ASSERT_NE(renderer.ToGuid(), or709.ToGuid());

        ASSERT_EQ(Prepare(or709, format, bt2020, kRGB), 0);
        const auto substituted = converter;
        const zel::Guid substitutedKey = key;
        EXPECT_EQ(factory.Requests().back().source.ToGuid(), renderer.ToGuid());
        EXPECT_EQ(factory.Requests().back().sourceFormat, format);  // formats are never replaced
        // The key is derived from the replacement and not from the space the caller passed, so
        // that it describes the converter that was really built.
        EXPECT_EQ(substitutedKey,
                  CSC::DeriveConversionKey(renderer, bt2020, format, kRGB, false, zel::ColorManagementSettings()));

        const int callsBefore = factory.calls.load();
        // Passes the renderer's space directly. It must give the same key and converter as the
        // substituted request, and the unchanged call count shows that it was answered from the
        // cache.
        ASSERT_EQ(Prepare(renderer, format, bt2020, kRGB), 0);
        EXPECT_EQ(key, substitutedKey);
        EXPECT_EQ(converter, substituted);
        EXPECT_EQ(factory.calls.load(), callsBefore);
    }

    // The destination side is substituted the same way.
    ASSERT_EQ(Prepare(bt2020, kRGB, or709, kYUV), 0);
    // The request is new to the cache, so the factory's last entry belongs to this call and holds
    // the substituted destination.
    EXPECT_EQ(factory.Requests().back().destination.ToGuid(),
              IR_PixelFormatToColorSpace(IR_ZELPixelFormatToIRPixelFormat(kYUV)).ToGuid());
}

}  // namespace

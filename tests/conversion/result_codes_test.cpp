// SPDX-License-Identifier: BSD-3-Clause
// The sentences of the result codes: each code once, and each failure a caller can provoke through
// the exported calls answered with a code whose sentence names that failure.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <set>
#include <string>

#include "CSC/CSC.h"
#include "VF/VideoFrameManipulators.h"

namespace {

using Frame = zel::InterfaceRef<zel::IVideoFrame>;

// Checks the table and the lookup against each other: looking up an entry's code must give back
// that entry's own sentence. The form of the sentence is checked too, a small letter first and no
// full stop last, since it is placed inside a longer message.
TEST(ResultCodes, EachCodeOnceWithASentenceThatReadsInsideAMessage) {
    std::set<int> codes;
    std::set<std::string> names;
    for (const CSC::ResultCodeEntry& entry : CSC::ResultCodeTable()) {
        SCOPED_TRACE(entry.name);
        // insert reports false in second when the value is already in the set, so a repeated code
        // or name fails at its second entry, with the trace naming it.
        EXPECT_TRUE(codes.insert(entry.code).second);
        EXPECT_TRUE(names.insert(entry.name).second);
        const std::string sentence = entry.sentence;
        // Stops the test on an empty sentence, because front() and back() below are undefined for
        // an empty string.
        ASSERT_FALSE(sentence.empty());
        // islower is undefined for negative values other than EOF, which a plain char may hold,
        // hence the cast.
        EXPECT_TRUE(std::islower(static_cast<unsigned char>(sentence.front())));
        EXPECT_NE(sentence.back(), '.');
        EXPECT_EQ(CSC::ResultCodeSentence(entry.code), sentence);
    }
    // The codes the exported headers name, the frame operations' among them.
    for (const int code :
         {CSC::kResultSuccess, CSC::kResultFailure, CSC::kResultBadArgument, CSC::kResultNotAvailable,
          CSC::kResultProviderFailed, CSC::kResultRendererUnsupported, CSC::kResultImageFormatModuleMissing,
          VF::VideoFrameManipulators::kResultRendererFailed, VF::VideoFrameManipulators::kResultRendererUnsupported,
          VF::VideoFrameManipulators::kResultNoMemoryAccess, VF::kFrameErrorBadSize, VF::kFrameErrorOutOfMemory,
          VF::kFrameErrorUnsupportedFormat, VF::kFrameErrorMismatch})
        EXPECT_EQ(codes.count(code), 1u) << std::hex << code;
    // A code outside the table must still give a readable sentence.
    EXPECT_STREQ(CSC::ResultCodeSentence(0x12345), "an unexpected result code");
}

zel::ColorSpace Named(const char16_t* name) { return CSC::ZELColorSpaceFromColorSpaceString(name, false); }

// Uses the raw buffer overload on one pixel, with 16 bytes for its four floats. The converted
// pixel is dropped, as only the result code matters here.
int ConvertPixel(const zel::ColorSpace& from, const zel::ColorSpace& to) {
    float pixel[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    return CSC::ConvertFrame(pixel, pixel, 1, 1, from, zel::kPixelFormat_BGRA_4444_32f, 16, to,
                             zel::kPixelFormat_BGRA_4444_32f, 16, zel::ColorManagementSettings());
}

int ConvertFrame(const zel::ColorSpace& from, const zel::ColorSpace& to) {
    Frame frame;
    const int created =
        VF::CreateVideoFrame(frame, zel::kPixelFormat_BGRA_4444_32f, 1, 1, zel::PixelAspectRatio(), from, false, false);
    // A failed creation is returned like a failed conversion, so its sentence would then be
    // searched for the case's words.
    if (created != 0) return created;
    return CSC::ConvertFrame(frame, from, zel::kPixelFormat_BGRA_4444_32f, to, zel::kPixelFormat_BGRA_4444_32f,
                             zel::ColorManagementSettings());
}

struct Provoked {
    const char* what;
    // A std::function lets lambdas with and without captures share one array.
    std::function<int()> call;
    const char* words;  // what the sentence must say
};

TEST(ResultCodes, ProvokedFailuresReadAsWhatHappened) {
    const zel::ColorSpace bt709 = Named(u"BT.709"), bt2020 = Named(u"BT.2020 RGB Full");
    const zel::ColorSpace sRGBProfile = CSC::ZELColorSpaceFromColorSpaceString(u"sRGB", true);
    const Provoked cases[] = {
        {"two equivalent colour spaces", [&] { return ConvertPixel(bt709, Named(u"BT.709 RGB")); }, "equivalent"},
        {"an empty colour space", [&] { return ConvertPixel(bt709, zel::ColorSpace()); }, "empty"},
        {"an OpenColorIO space the configuration lacks",
         [] { return ConvertFrame(zel::ColorSpace::OCIO("", "ACEScg"), zel::ColorSpace::OCIO("", "Nope")); },
         "OpenColorIO configuration or colour space that cannot be found"},
        {"raw buffers from an ICC profile to a model space", [&] { return ConvertPixel(sRGBProfile, bt2020); },
         "raw buffers"},
        {"a frame of no size",
         [] {
             // The width is 0 and the height 1, so the code comes from the creation itself and no
             // conversion is reached.
             Frame frame;
             return VF::CreateVideoFrame(frame, zel::kPixelFormat_BGRA_4444_8u, 0, 1, zel::PixelAspectRatio(),
                                         zel::ColorSpace(), false, false);
         },
         "size"},
    };
    for (const Provoked& c : cases) {
        SCOPED_TRACE(c.what);
        const int code = c.call();
        // Success also has a sentence, so the code is checked by itself before the words are.
        EXPECT_NE(code, 0);
        // Only the expected words must occur in the sentence; the wording around them is free to
        // change.
        EXPECT_NE(std::string(CSC::ResultCodeSentence(code)).find(c.words), std::string::npos)
            << std::hex << code << ": " << CSC::ResultCodeSentence(code);
    }
}

}  // namespace

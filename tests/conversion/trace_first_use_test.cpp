// SPDX-License-Identifier: BSD-3-Clause
// Its own program: the trace configuration must not have changed before this test runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ResultCodes.h"
#include "conversion/PrepareConversion.h"
#include "mediaframework.h"

namespace {

// A category nobody configured is enabled, so the very first rejected format of the process is
// traced even though the trace configuration never changed.
TEST(TraceFirstUse, FirstRejectedFormatIsTracedWithoutAConfigurationChange) {
    std::vector<std::string> messages;
    zel::SetTraceSink([&messages](int, const std::string& category, const std::string& message) {
        if (category == CSC::kFrontEndTraceCategory) messages.push_back(message);
    });
    CSC::ConverterCache cache([](const CSC::ConversionRequest&) { return CSC::ConverterHandle(); });
    CSC::ConverterHandle converter;
    zel::Guid key;
    const zel::ColorSpace space = zel::ZELColorSpaceFromSDKPredefinedColorSpace("BT.2020 NCL");
    EXPECT_EQ(CSC::PrepareConversion(cache, space, zel::kPixelFormat_PALDV25, space, zel::kPixelFormat_PALDV50, {},
                                     converter, key),
              CSC::kResultFailure);
    zel::SetTraceSink(zel::TraceSink());
    EXPECT_EQ(messages, (std::vector<std::string>{"Source pixel format invalid: dvsp Dest is: dv5p\r\n",
                                                  "Destination pixel format invalid: dv5p Source is: dvsp\r\n"}));
}

}  // namespace

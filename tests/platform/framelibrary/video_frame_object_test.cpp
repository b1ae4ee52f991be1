// SPDX-License-Identifier: BSD-3-Clause
#include <gtest/gtest.h>

#include "framelibrary.h"

namespace {

using namespace zel;
using namespace zel::scripting;

// Wraps a frame in a script object and checks that the same frame comes back and that scripts read
// its width and height. The definition found by name supplies the property items, while the object
// is created in a context by an initialiser that sets the frame. Calling an item on the object
// leaves the value in the result map under kValueKey.
TEST(VideoFrameObject, ScriptsReachTheFrameAndItsSize) {
    const ScriptObjectDefinitionPtr definition = ScriptDefinitions::GetInstance().GetObjectDefinition("VideoFrame");
    ASSERT_TRUE(definition);

    InterfaceRef<IVideoFrame> frame;
    ASSERT_EQ(
        VF::CreateVideoFrame(frame, kPixelFormat_BGRA_4444_8u, 7, 3, PixelAspectRatio(), ColorSpace(), false, false),
        0);
    const ScriptContextPtr context = ScriptContext::Create(0);
    const ScriptObjectPtr object = CreateScriptObject(context, "VideoFrame", [&](const ScriptObjectPtr& made) {
        dynamic_cast<VF::VideoFrameObject&>(*made).SetVideoFrame(frame);
    });
    ASSERT_TRUE(object);
    EXPECT_TRUE(dynamic_cast<VF::VideoFrameObject&>(*object).GetVideoFrame().SameObject(frame));

    const struct {
        const char* name;
        unsigned int expected;
    } properties[] = {{"width", 7}, {"height", 3}};
    for (const auto& property : properties) {
        const ScriptItemDefinitionPtr item = definition->FindItem(property.name);
        ASSERT_TRUE(item) << property.name;
        EXPECT_EQ(item->GetFlags(), 0x80001u);
        const Arguments none;
        ValueMap result;
        item->Call(object, &none, &result);
        // The cast throws unless the stored type is exactly unsigned int, so a property returning
        // a plain int fails here even with the right number.
        EXPECT_EQ(boost::any_cast<unsigned int>(*result.at(kValueKey)), property.expected) << property.name;
    }

    // Without a frame the size is 0.
    const ScriptObjectPtr empty = CreateScriptObject(context, "VideoFrame", ScriptObjectInitializer());
    const Arguments none;
    ValueMap result;
    definition->FindItem("width")->Call(empty, &none, &result);
    EXPECT_EQ(boost::any_cast<unsigned int>(*result.at(kValueKey)), 0u);
}

}  // namespace

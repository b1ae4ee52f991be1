// SPDX-License-Identifier: BSD-3-Clause
// The library's script classes as the scripting library sees them after load: names,
// descriptions, namespace, every item with its flag word, types and description.
#include <gtest/gtest.h>

#include <typeindex>
#include <vector>

#include "CSC/Scripting/ColorAccuracyObject.h"
#include "CSC/Scripting/ColorSpaceObject.h"
#include "framelibrary.h"
#include "script_host.h"

namespace {

using namespace zel::scripting;
using namespace script_host;

// Script objects all share one native type, ScriptObjectPtr, so the class name is what tells a
// ColorSpace from a VideoFrame. For plain values and vectors the class name is expected to be
// empty.
struct TypeSpec {
    std::type_index native;
    std::string scriptClass;
};

// For a property, value is its type and parameters stays empty; for a method, value is the type it
// returns.
struct ExpectedItem {
    const char* name;
    std::uint32_t flags;
    TypeSpec value;
    std::vector<TypeSpec> parameters;
    const char* description;
};

// The items stand in the order in which the definition lists them, because the test pairs them by
// index. An item that moves fails just as a renamed one does.
struct ExpectedClass {
    const char* name;
    const char* description;
    std::vector<ExpectedItem> items;
};

const TypeSpec kUnsigned{typeid(unsigned int), ""};
const TypeSpec kBool{typeid(bool), ""};
const TypeSpec kText{typeid(zel::UTF16String), ""};
const TypeSpec kColorSpaceResult{typeid(ScriptObjectPtr), "ColorSpace"};
const TypeSpec kFrame{typeid(ScriptObjectPtr), "VideoFrame"};
const TypeSpec kPoints{typeid(std::vector<unsigned int>), ""};
const TypeSpec kNumbers{typeid(std::vector<float>), ""};

const std::vector<ExpectedClass>& Classes() {
    static const std::vector<ExpectedClass> classes = {
        {"ColorAccuracy",
         "ColorAccuracyObject exposes various helpful scripting functions which help calculate the color accuracy "
         "for two provided MF::IVideoFrameRef",
         {
             {"deltaITP",
              0x400044,
              kNumbers,
              {kFrame, kFrame, kPoints, kPoints, kUnsigned},
              "Delta ITP value for the given two reference video frames"},
             {"getITPValuesForTestPoints",
              0x400044,
              kNumbers,
              {kFrame, kPoints, kPoints, kUnsigned},
              "Get ITP values for the given video frame on specific test points"},
         }},
        {"ColorSpace",
         "ColorSpaceObject exposes various helpful scripting functions which are useful when working with color "
         "spaces",
         {
             {"name", 0x80001, kText, {}, "The name of the associated color space"},
             {"empty", 0x80001, kBool, {}, "Is the color space empty"},
             {"primaries", 0x80001, kUnsigned, {}, "The color primaries code associated with the color space"},
             {"transferCharacteristic",
              0x80001,
              kUnsigned,
              {},
              "The color transfer characteristic code associated with the color space"},
             {"matrixEquation",
              0x80001,
              kUnsigned,
              {},
              "The color matrix equation code associated with the color space"},
             {"isSceneReferred", 0x80001, kBool, {}, "Is the color space scene referred"},
             {"createColorSpace",
              0x400044,
              kColorSpaceResult,
              {kUnsigned, kUnsigned, kUnsigned, kUnsigned, kBool, kBool, kBool},
              "Create a color space corresponding to the given color primaries, transfer characteristics, matrix "
              "equation and colorimetry received"},
         }},
    };
    return classes;
}

// ASSERT_TRUE returns from this helper only: a missing type is recorded as a failure and not
// dereferenced, while the calling test goes on with the next type. The macro's plain return is
// also why the function has to be void.
void ExpectType(const TypeInfo& actual, const TypeSpec& expected, const std::string& where) {
    ASSERT_TRUE(actual) << where;
    EXPECT_EQ(std::type_index(actual->NativeType()), expected.native) << where;
    EXPECT_EQ(actual->ScriptClass(), expected.scriptClass) << where;
}

// Names are checked first and flag words are compared whole, so a single bit more or less fails.
// The text in where names class and item, for example "ColorSpace.empty", because one loop covers
// all items and the line of a failure would not tell which one it was.
TEST(ScriptRegistration, EveryClassCarriesItsItemsExactly) {
    for (const ExpectedClass& expectedClass : Classes()) {
        const ScriptObjectDefinitionPtr definition = Definition(expectedClass.name);
        ASSERT_TRUE(definition) << expectedClass.name;
        EXPECT_EQ(definition->GetName(), expectedClass.name);
        EXPECT_EQ(definition->GetDescription(), expectedClass.description);
        const std::vector<ScriptItemDefinitionPtr> items = definition->GetItems();
        // The counts must agree before the loop indexes the expected items with i. A mismatch ends
        // the whole test, so the classes after it are not checked in that run.
        ASSERT_EQ(items.size(), expectedClass.items.size()) << expectedClass.name;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const ExpectedItem& expected = expectedClass.items[i];
            const std::string where = std::string(expectedClass.name) + "." + expected.name;
            EXPECT_EQ(items[i]->GetName(), expected.name) << expectedClass.name << " item " << i;
            EXPECT_EQ(items[i]->GetFlags(), expected.flags) << where;
            EXPECT_EQ(items[i]->GetDescription(), expected.description) << where;
            ExpectType(items[i]->GetValueType(), expected.value, where);
            // The same guard for the parameters: p runs over the expected list but also indexes
            // the actual one.
            ASSERT_EQ(items[i]->GetParameterTypes().size(), expected.parameters.size()) << where;
            for (std::size_t p = 0; p < expected.parameters.size(); ++p)
                ExpectType(items[i]->GetParameterTypes()[p], expected.parameters[p], where + " parameter");
        }
    }
}

// GetClassname is called on the class and GetClassName on an instance, and both must give the
// registered name. EXPECT_STREQ compares the characters, where EXPECT_EQ on two C strings would
// compare addresses.
TEST(ScriptRegistration, StaticNamesMatchTheDefinitions) {
    EXPECT_STREQ(CSC::Scripting::ColorSpaceObject::GetClassname(), "ColorSpace");
    EXPECT_EQ(Definition("ColorSpace")->GetDescription(), CSC::Scripting::ColorSpaceObject::GetDescription());
    EXPECT_STREQ(CSC::Scripting::ColorSpaceObject().GetClassName(), "ColorSpace");
    EXPECT_STREQ(CSC::Scripting::ColorAccuracyObject::GetClassname(), "ColorAccuracy");
    EXPECT_EQ(Definition("ColorAccuracy")->GetDescription(), CSC::Scripting::ColorAccuracyObject::GetDescription());
    EXPECT_STREQ(CSC::Scripting::ColorAccuracyObject().GetClassName(), "ColorAccuracy");
    // The accuracy class adds no namespace.
    EXPECT_TRUE(Definition("ColorAccuracy")->GetNamespaces().empty());
}

// Exactly one namespace is expected, and the count is asserted first because the next lines read
// element 0.
TEST(ScriptRegistration, ColorSpaceCarriesItsNamespace) {
    const auto namespaces = Definition("ColorSpace")->GetNamespaces();
    ASSERT_EQ(namespaces.size(), 1u);
    EXPECT_EQ(namespaces[0].name, "Vantor.ColorSpaceConverter");
    EXPECT_EQ(namespaces[0].flags, 0x10000u);
}

// The write goes straight to the item definition, since the Call helper can only call items. It
// must leave the result map empty, and the property must still read true afterwards, as it does
// for an object created without an initializer.
TEST(ScriptRegistration, PropertiesAreReadOnly) {
    const ScriptContextPtr context = ScriptContext::Create(0);
    const ScriptObjectPtr object = Create(context, "ColorSpace");
    ASSERT_TRUE(object);
    const Arguments value{MakeValue(true)};
    ValueMap result;
    Definition("ColorSpace")->FindItem("empty")->Write(object, &value, &result);
    EXPECT_TRUE(result.empty());
    EXPECT_TRUE(CallAs<bool>(object, "empty"));
}

// The context carries the asynchronous flag, yet each call must leave its finished value in the
// result map by the time it returns. The arguments keep the exact types of the registered
// parameters, hence 1u and not 1: boost::any holds the type it was given and any_cast does not
// convert.
TEST(ScriptRegistration, MethodsRunSynchronouslyEvenInAsynchronousContexts) {
    const ScriptContextPtr context = ScriptContext::Create(kScriptContextFlag_Asynchronous);
    const ScriptObjectPtr object = Create(context, "ColorSpace");
    const boost::any created = Call(object, "createColorSpace",
                                    {MakeValue(1u), MakeValue(1u), MakeValue(1u), MakeValue(8u), MakeValue(false),
                                     MakeValue(false), MakeValue(false)});
    // The type is asserted before the cast, which would throw on any other type. If the call wrote
    // nothing, the helper returns an empty any, whose type is void, and that fails here too.
    ASSERT_EQ(created.type(), typeid(ScriptObjectPtr));  // the object itself, not a promise
    EXPECT_TRUE(boost::any_cast<ScriptObjectPtr>(created));

    // A null frame object and empty point lists are enough here, because only the type of the
    // answer is checked, not its length or its values.
    const ScriptObjectPtr accuracy = Create(context, "ColorAccuracy");
    const boost::any values = Call(accuracy, "getITPValuesForTestPoints",
                                   {MakeValue(ScriptObjectPtr()), MakeValue(std::vector<unsigned int>()),
                                    MakeValue(std::vector<unsigned int>()), MakeValue(203u)});
    EXPECT_EQ(values.type(), typeid(std::vector<float>));
}

}  // namespace

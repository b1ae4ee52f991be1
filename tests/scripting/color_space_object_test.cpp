// SPDX-License-Identifier: BSD-3-Clause
// "ColorSpace" objects through the script items: the codes of known colour spaces (ITU-T H.273
// code points), objects made from codes, equality.
#include <gtest/gtest.h>

#include "CSC/Scripting/ColorSpaceObject.h"
#include "framelibrary.h"
#include "script_host.h"

namespace {

using namespace zel;
using namespace zel::scripting;
using namespace script_host;
using CSC::Scripting::ColorSpaceObject;

// Brace lists give primaries, transfer and matrix in this order. In H.273 the code 2 means
// unspecified, so {2, 2, 2, false} is what an object without codes reports.
struct Codes {
    unsigned int primaries, transfer, matrix;
    bool sceneReferred;
};

void ExpectCodes(const ScriptObjectPtr& object, const Codes& expected, const std::string& where) {
    EXPECT_EQ(CallAs<unsigned int>(object, "primaries"), expected.primaries) << where;
    EXPECT_EQ(CallAs<unsigned int>(object, "transferCharacteristic"), expected.transfer) << where;
    EXPECT_EQ(CallAs<unsigned int>(object, "matrixEquation"), expected.matrix) << where;
    EXPECT_EQ(CallAs<bool>(object, "isSceneReferred"), expected.sceneReferred) << where;
}

// Builds the argument list in the order the script method takes it. The last flag comes back as
// "isSceneReferred"; with first set and matrix 0, the HLG case below gets an "RGB Full" name.
Arguments CreateArguments(unsigned int primaries, unsigned int transfer, unsigned int matrix, unsigned int bitDepth,
                          bool first, bool second, bool scene) {
    return {MakeValue(primaries), MakeValue(transfer), MakeValue(matrix), MakeValue(bitDepth),
            MakeValue(first),     MakeValue(second),   MakeValue(scene)};
}

class ColorSpaceObjectTest : public ::testing::Test {
protected:
    // The colour space is set from C++ inside the callback given to Create. The cast to a
    // reference throws std::bad_cast if the class name ever produces another type, so a wrong
    // object cannot pass unnoticed.
    ScriptObjectPtr Wrap(const ColorSpace& colorSpace) {
        return Create(context_, "ColorSpace", [&](const ScriptObjectPtr& object) {
            dynamic_cast<ColorSpaceObject&>(*object).Initialize(colorSpace);
        });
    }

    ScriptContextPtr context_ = ScriptContext::Create(0);
};

TEST_F(ColorSpaceObjectTest, NewObjectIsEmptyWithUnspecifiedCodes) {
    const ScriptObjectPtr object = Create(context_, "ColorSpace");
    ASSERT_TRUE(object);
    EXPECT_TRUE(CallAs<bool>(object, "empty"));
    ExpectCodes(object, {2, 2, 2, false}, "new object");
    // The name is the one the media framework gives the empty colour space.
    EXPECT_EQ(CallAs<UTF16String>(object, "name"), string::UTF8to16(ZELColorSpaceToString(ColorSpace(), 1, 0)));
}

TEST_F(ColorSpaceObjectTest, KnownColourSpacesReportTheirCodes) {
    // Matrix 0 marks the RGB entries, and BT.709 and sRGB share primaries 1 but differ in
    // transfer, 1 against 13. The codes 1011 and 1001 are above 255, so the items must not squeeze
    // codes into a byte.
    const struct {
        const char* name;
        Codes codes;
    } cases[] = {
        {"BT.709", {1, 1, 1, false}},
        {"BT.709 RGB Full", {1, 1, 0, false}},
        {"BT.601 625", {5, 6, 5, false}},
        {"sRGB", {1, 13, 0, false}},
        {"BT.2020 Linear RGB Full", {9, 8, 0, false}},
        {"BT.2100 PQ", {9, 16, 9, false}},
        {"BT.2100 HLG", {9, 18, 9, false}},
        {"BT.2100 ICtCp PQ", {9, 16, 14, false}},
        {"Sony S-Log3/S-Gamut3", {1011, 1001, 1, true}},  // camera logs are scene referred
    };
    for (const auto& c : cases) {
        const ScriptObjectPtr object = Wrap(ZELColorSpaceFromSDKPredefinedColorSpace(c.name));
        EXPECT_FALSE(CallAs<bool>(object, "empty")) << c.name;
        // The name used for the lookup has to come back unchanged, so a script can hand it on as a
        // predefined name.
        EXPECT_EQ(CallAs<UTF16String>(object, "name"), string::UTF8to16(std::string(c.name)));
        ExpectCodes(object, c.codes, c.name);
    }
}

TEST_F(ColorSpaceObjectTest, ColourSpacesWithoutCodesAreNotEmptyButUnspecified) {
    const std::uint8_t profile[] = {1, 2, 3, 4};
    // These report the same codes as a new object and differ from it in "empty" alone, so the
    // codes cannot be used to tell whether an object holds a colour space.
    const ColorSpace withoutCodes[] = {ColorSpace::ICC(profile, sizeof profile, "Some profile"),
                                       ColorSpace::OCIO("", "ACES2065-1"), ColorSpace::NonColorManaged()};
    for (const ColorSpace& colorSpace : withoutCodes) {
        const ScriptObjectPtr object = Wrap(colorSpace);
        EXPECT_FALSE(CallAs<bool>(object, "empty")) << colorSpace.kind;
        ExpectCodes(object, {2, 2, 2, false}, "kind " + std::to_string(colorSpace.kind));
    }
}

TEST_F(ColorSpaceObjectTest, InitializeIgnoresTheEmptyColourSpace) {
    // Made directly, without a context or the script host, since only the C++ side is tested.
    ColorSpaceObject object;
    object.Initialize(ColorSpace());
    EXPECT_FALSE(object.GetInitialized());
    const ColorSpace pq = ZELColorSpaceFromSDKPredefinedColorSpace("BT.2100 PQ");
    object.Initialize(pq);
    EXPECT_TRUE(object.GetInitialized());
    // Compared by identifier, which covers the whole colour space and not just its codes.
    EXPECT_EQ(object.GetColorSpace().ToGuid(), pq.ToGuid());
    object.Initialize(ColorSpace());  // refused: the stored colour space stays
    EXPECT_TRUE(object.GetInitialized());
    EXPECT_EQ(object.GetColorSpace().ToGuid(), pq.ToGuid());
}

TEST_F(ColorSpaceObjectTest, CreateColorSpaceMakesANewObjectFromCodes) {
    const ScriptObjectPtr origin = Wrap(ZELColorSpaceFromSDKPredefinedColorSpace("BT.2100 HLG"));
    const struct {
        Arguments arguments;
        const char* name;  // nullptr: not a predefined name
        Codes codes;
    } cases[] = {
        {CreateArguments(1, 1, 1, 8, false, false, false), "BT.709", {1, 1, 1, false}},
        {CreateArguments(9, 16, 9, 10, false, false, false), "BT.2100 PQ", {9, 16, 9, false}},
        {CreateArguments(9, 18, 0, 10, true, false, false), "BT.2100 HLG RGB Full", {9, 18, 0, false}},
        {CreateArguments(1, 1, 1, 8, false, false, true), nullptr, {1, 1, 1, true}},
    };
    for (const auto& c : cases) {
        // Each call goes to the same HLG object, so a result that picked up anything from the
        // object it was called on would show wrong codes here.
        const auto created = CallAs<ScriptObjectPtr>(origin, "createColorSpace", c.arguments);
        ASSERT_TRUE(created);
        EXPECT_NE(created, origin);
        // The new object has to belong to the caller's context.
        EXPECT_EQ(created->GetContext(), context_);
        EXPECT_TRUE(dynamic_cast<ColorSpaceObject&>(*created).GetInitialized());
        EXPECT_FALSE(CallAs<bool>(created, "empty"));
        // The fourth case has a null name, and building a std::string from null is undefined, so
        // both uses of the name are guarded.
        if (c.name) {
            EXPECT_EQ(CallAs<UTF16String>(created, "name"), string::UTF8to16(std::string(c.name)));
        }
        ExpectCodes(created, c.codes, c.name ? c.name : "scene referred");
    }
    // The object the method was called on keeps its own colour space.
    ExpectCodes(origin, {9, 18, 9, false}, "origin");
}

TEST_F(ColorSpaceObjectTest, CodesThatDescribeNoColourSpaceGiveAnUninitialisedObject) {
    const ScriptObjectPtr origin = Create(context_, "ColorSpace");
    const auto created =
        CallAs<ScriptObjectPtr>(origin, "createColorSpace", CreateArguments(0x80000000u, 1, 1, 8, false, false, false));
    // Codes that cannot be used still give an object, though an empty one; a null result is kept
    // for a context that has ended.
    ASSERT_TRUE(created);
    EXPECT_FALSE(dynamic_cast<ColorSpaceObject&>(*created).GetInitialized());
    EXPECT_TRUE(CallAs<bool>(created, "empty"));
    ExpectCodes(created, {2, 2, 2, false}, "no colour space");
}

TEST_F(ColorSpaceObjectTest, CreateColorSpaceInAnEndedContextGivesNoObject) {
    // A context of its own, because the test ends it; context_ of the fixture stays alive until
    // the test is over.
    ScriptContextPtr context = ScriptContext::Create(0);
    const ScriptObjectPtr origin = Create(context, "ColorSpace");
    // Drops the test's only reference. The case works as long as the object does not keep its
    // context alive itself; if it did, the call below would still find a context and give an
    // object.
    context.reset();
    const boost::any created = Call(origin, "createColorSpace", CreateArguments(1, 1, 1, 8, false, false, false));
    // The result must still be typed as an object pointer, with null inside. An empty or
    // differently typed result would make the any_cast below throw.
    ASSERT_EQ(created.type(), typeid(ScriptObjectPtr));
    EXPECT_FALSE(boost::any_cast<ScriptObjectPtr>(created));
}

TEST_F(ColorSpaceObjectTest, EqualityFollowsTheColourSpace) {
    const ScriptObjectPtr pq = Wrap(ZELColorSpaceFromSDKPredefinedColorSpace("BT.2100 PQ"));
    const ScriptObjectPtr samePq = Wrap(ZELColorSpaceFromSDKPredefinedColorSpace("BT.2100 PQ"));
    const ScriptObjectPtr hlg = Wrap(ZELColorSpaceFromSDKPredefinedColorSpace("BT.2100 HLG"));
    const ScriptObjectPtr blank = Create(context_, "ColorSpace");
    const ScriptObjectPtr otherBlank = Create(context_, "ColorSpace");
    // An object of another class that holds no frame: being empty on both sides must not be enough
    // for equality, as the check against blank below shows.
    const ScriptObjectPtr frame(new VF::VideoFrameObject());
    EXPECT_TRUE(pq->IsEqual(samePq));
    EXPECT_FALSE(pq->IsEqual(hlg));
    EXPECT_FALSE(pq->IsEqual(blank));
    // Two objects without a colour space count as equal, although they are separate objects.
    EXPECT_TRUE(blank->IsEqual(otherBlank));
    EXPECT_FALSE(blank->IsEqual(frame));
    EXPECT_FALSE(blank->IsEqual(nullptr));
}

}  // namespace

// SPDX-License-Identifier: BSD-3-Clause
#include "CSC/Scripting/ColorSpaceObject.h"

#include "queries/ColorCodes.h"
#include "scripting/ScriptItemFlags.h"

namespace CSC {
namespace Scripting {

namespace {

using namespace zel::scripting;

}  // namespace

// Offers a zel::ColorSpace to scripts: its name, its numeric codes, whether it is scene referred,
// and a method that builds another one from codes. Initialize stores the colour space and marks
// the object as initialized. The three code getters and IsSceneReferred go through ReadColorCodes,
// which refuses until that has happened, so they fall back to unspecified or false.
// ZELCreateColorSpace does not change the object it is called on; it has the script runtime create
// a second one and initializes that.
ColorSpaceObject::ColorSpaceObject() : ScriptObject(GetClassname()) {}

ColorSpaceObject::~ColorSpaceObject() = default;

const char* ColorSpaceObject::GetClassname() { return "ColorSpace"; }

const char* ColorSpaceObject::GetDescription() {
    return "ColorSpaceObject exposes various helpful scripting functions which are useful when working with color "
           "spaces";
}

void ColorSpaceObject::DefineObject() {
    if (!IsDefining<ColorSpaceObject>()) return;
    // Acts on the definition being made at this moment, so it has to stay behind the guard above.
    ScriptObjectDefinitionBase::sCurrent->AddOrModifyNamespace("Vantor.ColorSpaceConverter", 0x10000);

    const auto number = MakeParameterType<unsigned int>();
    const auto flag = MakeParameterType<bool>();
    DefineItem(MakeMemberItem<ColorSpaceObject>(kScriptPropertyFlags, "name", MakePropertyType<zel::UTF16String>(),
                                                &ColorSpaceObject::GetColorSpaceName,
                                                "The name of the associated color space"));
    DefineItem(MakeMemberItem<ColorSpaceObject>(kScriptPropertyFlags, "empty", MakePropertyType<bool>(),
                                                &ColorSpaceObject::IsEmpty, "Is the color space empty"));
    DefineItem(MakeMemberItem<ColorSpaceObject>(kScriptPropertyFlags, "primaries", MakePropertyType<unsigned int>(),
                                                &ColorSpaceObject::GetColorPrimariesCode,
                                                "The color primaries code associated with the color space"));
    DefineItem(MakeMemberItem<ColorSpaceObject>(
        kScriptPropertyFlags, "transferCharacteristic", MakePropertyType<unsigned int>(),
        &ColorSpaceObject::GetColorTransferCharacteristicsCode,
        "The color transfer characteristic code associated with the color space"));
    DefineItem(MakeMemberItem<ColorSpaceObject>(kScriptPropertyFlags, "matrixEquation",
                                                MakePropertyType<unsigned int>(),
                                                &ColorSpaceObject::GetColorMatrixEquationsCode,
                                                "The color matrix equation code associated with the color space"));
    DefineItem(MakeMemberItem<ColorSpaceObject>(kScriptPropertyFlags, "isSceneReferred", MakePropertyType<bool>(),
                                                &ColorSpaceObject::IsSceneReferred,
                                                "Is the color space scene referred"));
    // The result is declared as an object of this same class. The four numbers are primaries,
    // transfer characteristics, matrix and bit depth, followed by the three flags; as the numbers
    // share one type, exchanging two of them would not be caught by the compiler.
    DefineItem(MakeMemberItem<ColorSpaceObject>(
        kScriptMethodFlags, "createColorSpace", MakePropertyType<ScriptObjectPtr>(GetClassname()),
        &ColorSpaceObject::ZELCreateColorSpace,
        "Create a color space corresponding to the given color primaries, transfer characteristics, matrix equation "
        "and colorimetry received",
        number, number, number, number, flag, flag, flag));
}

void ColorSpaceObject::Initialize(const zel::ColorSpace& colorSpace) {
    // An empty colour space is ignored rather than stored: a new object stays uninitialized, and
    // one that already has a colour space keeps it.
    if (colorSpace.empty()) return;
    colorSpace_ = colorSpace;
    initialized_ = true;
}

bool ColorSpaceObject::GetInitialized() const { return initialized_; }

zel::ColorSpace ColorSpaceObject::GetColorSpace() const { return colorSpace_; }

bool ColorSpaceObject::IsEmpty() const { return !initialized_ || colorSpace_.empty(); }

zel::UTF16String ColorSpaceObject::GetColorSpaceName() const {
    constexpr int kDescriptiveName = 1;
    // Does not look at initialized_, unlike the code getters, so before Initialize the name is
    // whatever the library gives for the colour space held by default.
    return zel::string::UTF8to16(zel::ZELColorSpaceToString(colorSpace_, kDescriptiveName, 0));
}

bool ColorSpaceObject::ReadColorCodes(zel::SEIColorCodesRec& codes) const {
    if (!initialized_) return false;
    // Preset before the call, so that a field the library leaves unwritten has a defined value.
    codes = kPresetColorCodes;
    // The result tells whether the colour space could be expressed as codes; on false the callers
    // drop codes and use their own fallback.
    return zel::ZELColorSpaceToSEIColorCodes(colorSpace_, codes, false);
}

unsigned int ColorSpaceObject::GetColorPrimariesCode() const {
    zel::SEIColorCodesRec codes;
    // Unspecified therefore has several meanings for a script: no colour space yet, one that has
    // no codes, or one whose primaries are coded as unspecified. IsEmpty tells the first case
    // apart.
    if (!ReadColorCodes(codes)) return zel::Primaries::kUnspecified;
    return codes.colorPrimaries;
}

unsigned int ColorSpaceObject::GetColorTransferCharacteristicsCode() const {
    zel::SEIColorCodesRec codes;
    if (!ReadColorCodes(codes)) return zel::Transfer::kUnspecified;
    return codes.transferCharacteristics;
}

unsigned int ColorSpaceObject::GetColorMatrixEquationsCode() const {
    zel::SEIColorCodesRec codes;
    if (!ReadColorCodes(codes)) return zel::Matrix::kUnspecified;
    return codes.matrixCoefficients;
}

bool ColorSpaceObject::IsSceneReferred() const {
    zel::SEIColorCodesRec codes;
    // The order matters: the flag is read only once ReadColorCodes has filled the record. A
    // failure reads as not scene referred, which a script cannot tell from a display-referred
    // colour space.
    return ReadColorCodes(codes) && codes.sceneReferred != 0;
}

bool ColorSpaceObject::IsEqual(const ScriptObjectPtr& other) const {
    const auto* colorSpaceObject = dynamic_cast<const ColorSpaceObject*>(other.get());
    // A null object or one of another class is unequal. Only the colour spaces are compared, not
    // whether the objects were initialized.
    return colorSpaceObject && colorSpace_.SameAs(colorSpaceObject->colorSpace_);
}

ScriptObjectPtr ColorSpaceObject::ZELCreateColorSpace(unsigned int colorPrimaries, unsigned int transferCharacteristics,
                                                      unsigned int matrixCoefficients, unsigned int bitDepth,
                                                      bool firstFlag, bool secondFlag, bool sceneReferred) const {
    // Filled by position, so the values must stay in the order of the record's fields; each flag
    // is stored as 1 or 0.
    const zel::SEIColorCodesRec codes{colorPrimaries,      transferCharacteristics, matrixCoefficients,     bitDepth,
                                      firstFlag ? 1u : 0u, secondFlag ? 1u : 0u,    sceneReferred ? 1u : 0u};
    const zel::ColorSpace colorSpace = zel::ZELColorSpaceFromSEIColorCodes(codes, false);

    // Created by class name in this object's script context, so the runtime makes it like other
    // script objects; it starts without a colour space.
    const ScriptObjectPtr created = CreateScriptObject(GetContextHdl(), GetClassname(), ScriptObjectInitializer());
    // If the codes gave an empty colour space, Initialize ignores it and the script receives an
    // object whose empty property is true, not an error.
    if (auto* colorSpaceObject = dynamic_cast<ColorSpaceObject*>(created.get()))
        colorSpaceObject->Initialize(colorSpace);
    return created;
}

}  // namespace Scripting
}  // namespace CSC

// SPDX-License-Identifier: BSD-3-Clause
// The script class "ColorSpace" (namespace "Vantor.ColorSpaceConverter"): one colour space as a
// script sees it, with its name, its ITU-T H.273 codes and whether it is scene referred, and a
// method that makes further "ColorSpace" objects from codes.
#pragma once

#include "mediaframework.h"
#include "zelscripting.h"

namespace CSC {
namespace Scripting {

class ColorSpaceObject : public zel::scripting::ScriptObject {
public:
    ColorSpaceObject();
    ~ColorSpaceObject() override;

    // Registration with the scripting library (done when the library loads).
    static void DefineObject();
    static const char* GetClassname();  // "ColorSpace"
    static const char* GetDescription();

    // Stores a copy of a non-empty colour space; an empty one is ignored. Not synchronised with
    // readers on other threads.
    void Initialize(const zel::ColorSpace& colorSpace);
    // True once a non-empty colour space has been stored.
    bool GetInitialized() const;
    // The stored colour space; the empty one while not initialised.
    zel::ColorSpace GetColorSpace() const;

    // Script property "empty": true while not initialised, else whether the colour space is empty.
    bool IsEmpty() const;
    // Script property "name": the media framework's descriptive name of the stored colour space
    // (the empty colour space's name while not initialised).
    zel::UTF16String GetColorSpaceName() const;
    // Script properties "primaries", "transferCharacteristic", "matrixEquation": ITU-T H.273
    // codes, 2 (unspecified) while not initialised or when the colour space has no codes.
    unsigned int GetColorPrimariesCode() const;
    unsigned int GetColorTransferCharacteristicsCode() const;
    unsigned int GetColorMatrixEquationsCode() const;
    // Script property "isSceneReferred": false where the codes are unspecified.
    bool IsSceneReferred() const;

    // Same colour space (by Guid); false for an object of another class. Two objects never
    // initialised are equal.
    bool IsEqual(const zel::scripting::ScriptObjectPtr& other) const override;

    // Script method "createColorSpace": a new "ColorSpace" object in this object's script
    // context for the codes (the two middle flags are passed through as they are). Codes that
    // describe no colour space give an uninitialised object; an ended context an empty reference.
    // This object is not changed.
    zel::scripting::ScriptObjectPtr ZELCreateColorSpace(unsigned int colorPrimaries,
                                                        unsigned int transferCharacteristics,
                                                        unsigned int matrixCoefficients, unsigned int bitDepth,
                                                        bool firstFlag, bool secondFlag, bool sceneReferred) const;

private:
    // The codes of the stored colour space; false while not initialised or without codes.
    bool ReadColorCodes(zel::SEIColorCodesRec& codes) const;

    bool initialized_ = false;
    zel::ColorSpace colorSpace_;
};

}  // namespace Scripting
}  // namespace CSC

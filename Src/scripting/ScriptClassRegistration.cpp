// SPDX-License-Identifier: BSD-3-Clause
// The library's script classes announce themselves to the scripting library when the library
// loads, "ColorAccuracy" first, then "ColorSpace". Each definition is built when the scripting
// library first looks its class up, and goes away with its registrar when the library unloads.
#include "CSC/Scripting/ColorAccuracyObject.h"
#include "CSC/Scripting/ColorSpaceObject.h"

namespace CSC {
namespace Scripting {
namespace {

using namespace zel::scripting;

const ScriptObjectDefinitionRegistrar kColorAccuracyRegistration(
    MakeScriptObjectDefinitionInitiator<ColorAccuracyObject>());
const ScriptObjectDefinitionRegistrar kColorSpaceRegistration(MakeScriptObjectDefinitionInitiator<ColorSpaceObject>());

}  // namespace
}  // namespace Scripting
}  // namespace CSC

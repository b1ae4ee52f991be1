// SPDX-License-Identifier: BSD-3-Clause
#include "imaging/color_accuracy.h"

#include <stdexcept>

namespace {

namespace scripting = zel::scripting;

// Calls measurement methods of a script object by name and unpacks their results as vectors of
// floats. The constructor makes the context and the one object that later calls share. ITP and
// DeltaITP wrap frames, points and luminance as script values, and Call finds the method's
// definition and invokes it with them. EveryPixelDeltaITP takes none of this path: it goes
// straight to the library's static function and needs no instance.
const char* const kVideoFrameClass = "VideoFrame";

}  // namespace

// context_ is declared before object_ and so is initialized first, which the creation of the
// object relies on.
ColorAccuracy::ColorAccuracy()
    : context_(scripting::ScriptContext::Create(0)),
      object_(scripting::CreateScriptObject(context_, CSC::Scripting::ColorAccuracyObject::GetClassname(),
                                            scripting::ScriptObjectInitializer())) {
    if (!object_) throw std::runtime_error("the scripting library has no \"ColorAccuracy\" class");
}

scripting::ScriptObjectPtr ColorAccuracy::FrameObject(const Frame& frame) const {
    const scripting::ScriptObjectPtr object =
        scripting::CreateScriptObject(context_, kVideoFrameClass, [&frame](const scripting::ScriptObjectPtr& created) {
            // The cast is to a reference, so an object of another type throws std::bad_cast rather
            // than going on without a frame.
            dynamic_cast<VF::VideoFrameObject&>(*created).SetVideoFrame(frame);
        });
    if (!object) throw std::runtime_error("the scripting library has no \"VideoFrame\" class");
    return object;
}

std::vector<float> ColorAccuracy::Call(const char* method, const scripting::Arguments& arguments) const {
    const scripting::ScriptObjectDefinitionPtr definition = object_->GetDefinition();
    // A missing definition and an unknown method both end in the exception below.
    const scripting::ScriptItemDefinitionPtr item = definition ? definition->FindItem(method) : nullptr;
    if (!item) throw std::runtime_error(std::string("the \"ColorAccuracy\" class has no method \"") + method + "\"");
    scripting::ValueMap result;
    item->Call(object_, &arguments, &result);
    const auto value = result.find(scripting::kValueKey);
    // The pointer form of any_cast gives null for a value of another type instead of throwing, so
    // a missing key, a null value and a wrong type all become an empty vector.
    auto* values =
        value == result.end() || !value->second ? nullptr : boost::any_cast<std::vector<float>>(value->second.get());
    return values ? std::move(*values) : std::vector<float>();
}

std::vector<float> ColorAccuracy::ITP(const Frame& frame, const TestPoints& points, unsigned int whiteLuminance) const {
    // Arguments go by position: the frame, all x, all y, then the luminance.
    return Call("getITPValuesForTestPoints", {scripting::MakeValue(FrameObject(frame)), scripting::MakeValue(points.x),
                                              scripting::MakeValue(points.y), scripting::MakeValue(whiteLuminance)});
}

std::vector<float> ColorAccuracy::DeltaITP(const Frame& a, const Frame& b, const TestPoints& points,
                                           unsigned int whiteLuminance) const {
    return Call("deltaITP",
                {scripting::MakeValue(FrameObject(a)), scripting::MakeValue(FrameObject(b)),
                 scripting::MakeValue(points.x), scripting::MakeValue(points.y), scripting::MakeValue(whiteLuminance)});
}

int ColorAccuracy::EveryPixelDeltaITP(const Frame& a, const Frame& b, unsigned int whiteLuminance,
                                      const std::function<void(const DeltaITPBand&)>& consume) {
    return CSC::Scripting::ColorAccuracyObject::MeasureDeltaITP(a, b, whiteLuminance, consume);
}

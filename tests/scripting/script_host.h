// SPDX-License-Identifier: BSD-3-Clause
// What a script host does with the library's classes: look a class up in the definition set,
// make instances in a context, read properties and call methods through the item invokers with
// boost::any arguments.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "framelibrary.h"
#include "zelscripting.h"

namespace script_host {

using namespace zel::scripting;

inline ScriptObjectDefinitionPtr Definition(const std::string& className) {
    return ScriptDefinitions::GetInstance().GetObjectDefinition(className);
}

inline ScriptObjectPtr Create(const ScriptContextPtr& context, const std::string& className,
                              const ScriptObjectInitializer& initializer = ScriptObjectInitializer()) {
    return CreateScriptObject(context, className, initializer);
}

// A "VideoFrame" object holding frame (which may be empty).
inline ScriptObjectPtr FrameObject(const ScriptContextPtr& context, const zel::InterfaceRef<zel::IVideoFrame>& frame) {
    return Create(context, "VideoFrame", [&](const ScriptObjectPtr& object) {
        dynamic_cast<VF::VideoFrameObject&>(*object).SetVideoFrame(frame);
    });
}

// Calls the item on the object and returns what it wrote under the value key (empty when
// nothing was written).
inline boost::any Call(const ScriptObjectPtr& object, const std::string& item, const Arguments& arguments = {}) {
    const ScriptObjectDefinitionPtr definition = object ? object->GetDefinition() : ScriptObjectDefinitionPtr();
    const ScriptItemDefinitionPtr found = definition ? definition->FindItem(item) : ScriptItemDefinitionPtr();
    EXPECT_TRUE(found) << item;
    if (!found) return boost::any();
    ValueMap result;
    found->Call(object, &arguments, &result);
    const auto it = result.find(kValueKey);
    return it == result.end() || !it->second ? boost::any() : *it->second;
}

template <class T>
T CallAs(const ScriptObjectPtr& object, const std::string& item, const Arguments& arguments = {}) {
    const boost::any value = Call(object, item, arguments);
    const T* typed = boost::any_cast<T>(&value);
    EXPECT_TRUE(typed) << item << " answered " << value.type().name();
    return typed ? *typed : T();
}

}  // namespace script_host

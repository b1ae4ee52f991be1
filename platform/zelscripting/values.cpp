// SPDX-License-Identifier: BSD-3-Clause
#include "zelscripting.h"

#include <cxxabi.h>

#include <cstdlib>

namespace zel {
namespace scripting {

// Words the ScriptValueException messages and checks a script's returned value.
// ReValidatePropertyValue looks the value up under kValueKey and asks the type whether it fits.
// Argument and result mismatches both take their wording from Describe, which prefers a script
// class name and falls back on the demangled C++ type.
std::string ReadableTypeName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    if (status != 0 || !demangled) return type.name();
    std::string name(demangled);
    // The demangler allocates with malloc, so the buffer goes back through free, once name holds
    // its own copy.
    std::free(demangled);
    return name;
}

void ReValidatePropertyValue(const TypeInfo& type, const ValueMap& map) {
    if (!type) throw ScriptValueException("no value type to validate against");
    const auto it = map.find(kValueKey);
    // An absent key and a null value count alike as nothing returned, and the null test guards the
    // dereference below.
    if (it == map.end() || !it->second) throw ScriptValueException("no value was returned");
    if (!type->Fits(*it->second)) detail::ThrowResultMismatch(type->NativeType(), type->ScriptClass());
}

namespace detail {

bool ObjectHasScriptClass(const ScriptObjectPtr& object, const std::string& scriptClass) {
    // A null object passes for every class, and an empty scriptClass accepts every object.
    return !object || scriptClass.empty() || scriptClass == object->GetClassName();
}

namespace {
std::string Describe(const std::type_info& type, const std::string& scriptClass) {
    return scriptClass.empty() ? ReadableTypeName(type) : "a \"" + scriptClass + "\" object";
}
}  // namespace

void ThrowArgumentMismatch(std::size_t index, const std::type_info& expected, const std::string& scriptClass,
                           bool missing) {
    // Index 2 gives "argument 2 is missing", or "argument 2 is not a "Foo" object" for a script
    // class Foo.
    throw ScriptValueException("argument " + std::to_string(index) + (missing ? " is missing" : " is not ") +
                               (missing ? std::string() : Describe(expected, scriptClass)));
}

void ThrowResultMismatch(const std::type_info& type, const std::string& scriptClass) {
    throw ScriptValueException("the result is not " + Describe(type, scriptClass));
}

}  // namespace detail

}  // namespace scripting
}  // namespace zel

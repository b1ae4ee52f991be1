// SPDX-License-Identifier: BSD-3-Clause
#include "zelscripting.h"

#include <algorithm>

namespace zel {
namespace scripting {

// Keeps the description of scriptable classes and turns it into set-up objects. A definition
// collects namespaces, items, flags and component definitions, and SetUpInstance applies the flags
// and components to a new object in a fixed order. The process-wide registry fills itself lazily:
// registrars queue initiators, and a lookup by name first runs those waiting, whose functions add
// the definitions. Unregistering an initiator takes its definitions out again. Where a method
// needs both registry locks, buildMutex_ is taken before mutex_.
constexpr std::uint32_t kObjectFlag_EventTarget = 0x400;

ScriptObjectDefinitionPtr ScriptObjectDefinitionBase::sCurrent;

// ---------------------------------------------------------------------------------------------
void ScriptObjectDefinitionBase::AddOrModifyNamespace(const std::string& name, std::uint32_t flags) {
    for (Namespace& existing : namespaces_) {
        if (existing.name == name) {
            existing.flags = flags;
            return;
        }
    }
    namespaces_.push_back({name, flags});
}

std::vector<ScriptObjectDefinitionBase::Namespace> ScriptObjectDefinitionBase::GetNamespaces() const {
    return namespaces_;
}

void ScriptObjectDefinitionBase::AddProperty(const ScriptItemDefinitionPtr& item) {
    if (!item) return;
    for (ScriptItemDefinitionPtr& existing : items_) {
        if (existing->GetName() == item->GetName()) {
            // Replaces in place, so a redefined item keeps its position: adding a new b to a, b, c
            // still gives a, b, c.
            existing = item;
            return;
        }
    }
    items_.push_back(item);
}

std::vector<ScriptItemDefinitionPtr> ScriptObjectDefinitionBase::GetItems() const { return items_; }

ScriptItemDefinitionPtr ScriptObjectDefinitionBase::FindItem(const std::string& name) const {
    for (const ScriptItemDefinitionPtr& item : items_)
        if (item->GetName() == name) return item;
    return ScriptItemDefinitionPtr();
}

void ScriptObjectDefinitionBase::AddComponent(const ScriptObjectDefinitionPtr& component) {
    if (component) components_.push_back(component);
}

std::uint32_t ScriptObjectDefinitionBase::GetObjectFlags(bool) const { return objectFlags_; }

void ScriptObjectDefinitionBase::SetObjectFlags(std::uint32_t flags) { objectFlags_ = flags; }

ScriptObjectPtr ScriptObjectDefinitionBase::SetUpInstance(const ScriptObjectPtr& object,
                                                          const ScriptContextPtr& context, bool factory) {
    // The context comes first because AddComponent creates each component in the object's own
    // context.
    object->SetContext(context);
    object->SetDefinition(this);
    if (factory) object->SetFactoryObject();
    if ((GetObjectFlags(false) & kObjectFlag_EventTarget) != 0) object->SetEventTarget();
    for (auto it = ComponentsBegin(); it != ComponentsEnd(); ++it) object->AddComponent(*it);
    // IsPending needs a finalized object, so this must precede the check below, which builds a
    // factory's adapter at once instead of on first use.
    object->Finalize();
    if (factory && object->IsPending()) object->GetAdapter();
    return object;
}

// ---------------------------------------------------------------------------------------------
ScriptDefinitionContext::ScriptDefinitionContext(const ScriptObjectDefinitionPtr& definition)
    : previous_(ScriptObjectDefinitionBase::sCurrent) {
    // Contexts nest like a stack: with A open, opening B makes B current and closing B restores A,
    // so they must be destroyed in reverse order of creation.
    ScriptObjectDefinitionBase::sCurrent = definition;
}

ScriptDefinitionContext::~ScriptDefinitionContext() { ScriptObjectDefinitionBase::sCurrent = previous_; }

// ---------------------------------------------------------------------------------------------
// Never destroyed: libraries unregister from their static destructors, in any order.
ScriptDefinitions& ScriptDefinitions::GetInstance() {
    static ScriptDefinitions* instance = new ScriptDefinitions;
    return *instance;
}

void ScriptDefinitions::AddObjectDefinition(const std::string& name, const ScriptObjectDefinitionPtr& definition) {
    if (!definition) return;
    std::lock_guard<std::recursive_mutex> building(buildMutex_);  // building_ says who adds it
    std::lock_guard<std::mutex> lock(mutex_);
    definitions_[name] = definition;
    // The latest adder owns the name: if initiator X and then Y define it, unregistering X leaves
    // Y's definition in place.
    definedBy_[name] = building_;
}

ScriptObjectDefinitionPtr ScriptDefinitions::GetObjectDefinition(const std::string& name) {
    BuildPendingDefinitions();
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = definitions_.find(name);
    return it == definitions_.end() ? ScriptObjectDefinitionPtr() : it->second;
}

std::vector<std::string> ScriptDefinitions::GetObjectDefinitionNames() {
    BuildPendingDefinitions();
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> names;
    for (const auto& entry : definitions_) names.push_back(entry.first);
    return names;
}

void ScriptDefinitions::AddScriptComponentGroupDefinition(const std::string& key,
                                                          const ScriptObjectDefinitionPtr& definition) {
    if (!definition) return;
    std::lock_guard<std::mutex> lock(mutex_);
    componentGroups_[key].push_back(definition);
}

std::vector<ScriptObjectDefinitionPtr> ScriptDefinitions::GetScriptComponentGroupDefinitions(
    const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = componentGroups_.find(key);
    return it == componentGroups_.end() ? std::vector<ScriptObjectDefinitionPtr>() : it->second;
}

void ScriptDefinitions::RegisterInitiator(const ScriptObjectDefinitionInitiatorPtr& initiator) {
    if (!initiator) return;
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.push_back(initiator);
}

void ScriptDefinitions::UnregisterInitiator(const ScriptObjectDefinitionInitiatorPtr& initiator) {
    // Waits for a build on another thread to end, so an initiator already off the queue but still
    // running cannot add definitions after this has removed them.
    std::lock_guard<std::recursive_mutex> building(buildMutex_);
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.erase(std::remove(pending_.begin(), pending_.end(), initiator), pending_.end());
    for (auto it = definedBy_.begin(); it != definedBy_.end();) {
        if (it->second == initiator.get()) {
            definitions_.erase(it->first);
            it = definedBy_.erase(it);
        } else {
            ++it;
        }
    }
}

// Runs queued initiators until none is left, including those registered meanwhile. A definition
// function may itself look up a name: the recursive buildMutex_ lets the same thread in again, and
// the nested call runs the rest of the queue.
void ScriptDefinitions::BuildPendingDefinitions() {
    std::lock_guard<std::recursive_mutex> building(buildMutex_);
    for (;;) {
        ScriptObjectDefinitionInitiatorPtr initiator;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (pending_.empty()) return;
            // Taken off the queue before it runs, so a nested build cannot start it again. If it
            // throws, it is not retried, and those behind it wait for the next lookup.
            initiator = pending_.front();
            pending_.erase(pending_.begin());
        }
        // mutex_ has been released by now, as it must be for the function to call
        // AddObjectDefinition.
        const boost::function<void()> define = initiator->GetDefinitionFunction();
        // Saved for nested builds: if A's function triggers B, building_ goes from A to B and back
        // to A, so what A adds afterwards is still recorded as A's.
        const ScriptObjectDefinitionInitiatorBase* outer = building_;
        building_ = initiator.get();
        try {
            if (define) define();
        } catch (...) {
            building_ = outer;
            throw;
        }
        building_ = outer;
    }
}

// ---------------------------------------------------------------------------------------------
ScriptObjectDefinitionRegistrar::ScriptObjectDefinitionRegistrar(ScriptObjectDefinitionInitiatorPtr initiator)
    : initiator_(std::move(initiator)) {
    ScriptDefinitions::GetInstance().RegisterInitiator(initiator_);
}

ScriptObjectDefinitionRegistrar::~ScriptObjectDefinitionRegistrar() {
    ScriptDefinitions::GetInstance().UnregisterInitiator(initiator_);
}

}  // namespace scripting
}  // namespace zel

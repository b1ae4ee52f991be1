// SPDX-License-Identifier: BSD-3-Clause
#include "zelscripting.h"

#include <functional>

namespace zel {
namespace scripting {

// Implements the state and lifetime of script objects, and their creation by class name.
// CreateScriptObject finds a definition, has it build an instance and then runs the caller's
// initializer. After Finalize, a factory object without an adapter counts as pending and gets one
// from GetAdapter. Definition, components, flags and adapter sit behind a recursive mutex, so
// methods can call each other while holding it. The context has a mutex of its own, and owner and
// validity are loaded and stored without either.
ScriptContextPtr ScriptContext::Create(std::uint32_t flags) { return ScriptContextPtr(new ScriptContext(flags)); }

// ---------------------------------------------------------------------------------------------
void ScriptObjectBase::SetContext(const ScriptContextPtr& context) {
    std::lock_guard<std::mutex> lock(contextMutex_);
    context_ = ScriptContextHdl(context);
}

// Empty once the context is gone, since the object keeps only a handle, so callers must check the
// result.
ScriptContextPtr ScriptObjectBase::GetContext() const { return GetContextHdl().Lock(); }

ScriptContextHdl ScriptObjectBase::GetContextHdl() const {
    std::lock_guard<std::mutex> lock(contextMutex_);
    return context_;
}

// ---------------------------------------------------------------------------------------------
ScriptObject::~ScriptObject() = default;

void ScriptObject::DestroyObject() const {
    // An object that must be destroyed on the UI thread is queued there. If the queue refuses it,
    // because the thread is not running or is stopping, it is deleted here on the calling thread
    // instead.
    if (DestructOnMainThread() && !IsUIThread()) {
        const ScriptObject* self = this;
        if (CallFunctionOnUIThread([self] { delete self; })) return;
    }
    delete this;
}

void ScriptObject::SetDefinition(const ScriptObjectDefinitionPtr& definition) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    definition_ = definition;
}

ScriptObjectDefinitionPtr ScriptObject::GetDefinition() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return definition_;
}

void ScriptObject::AddComponent(const ScriptObjectDefinitionPtr& componentDefinition) {
    if (!componentDefinition) return;
    const ScriptObjectPtr component = componentDefinition->CreateInstance(GetContext(), false);
    if (!component) return;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    components_.push_back(component);
}

std::vector<ScriptObjectPtr> ScriptObject::GetComponents() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return components_;
}

void ScriptObject::SetFactoryObject() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    factory_ = true;
}

bool ScriptObject::IsFactoryObject() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return factory_;
}

void ScriptObject::SetEventTarget() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    eventTarget_ = true;
}

bool ScriptObject::IsEventTarget() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return eventTarget_;
}

// Lets a caller group several calls into one step. The same thread must unlock as often as it
// locks, and until then other threads block in the methods that take mutex_.
void ScriptObject::LockObject() const { mutex_.lock(); }
void ScriptObject::UnlockObject() const { mutex_.unlock(); }

bool ScriptObject::IsObjectOwner() const {
    const std::thread::id owner = owner_.load();
    // A default id means no owner, so any thread passes; once thread A is set, A gets true and B
    // gets false.
    return owner == std::thread::id() || owner == std::this_thread::get_id();
}

void ScriptObject::SetObjectOwner(std::thread::id owner) { owner_.store(owner); }

void ScriptObject::SetAdapter(const std::shared_ptr<NativeObject>& adapter) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    adapter_ = adapter;
}

std::shared_ptr<NativeObject> ScriptObject::GetAdapter() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!adapter_ && IsPending()) {
        std::shared_ptr<NativeObject> adapter = DoCreatePendingAdapter();
        // adapter_ is set only after initialization, so if this throws the object stays pending
        // and the next call starts afresh.
        InitializePendingAdapter(adapter);
        adapter_ = adapter;
    }
    return adapter_;
}

void ScriptObject::ClearAdapter() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // A finalized factory object becomes pending again, so its next GetAdapter makes a new
    // adapter.
    adapter_.reset();
}

bool ScriptObject::HasAdapter() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return adapter_ != nullptr;
}

void ScriptObject::Invalidate() { valid_.store(false); }
bool ScriptObject::IsValid() const { return valid_.load(); }

bool ScriptObject::IsEqual(const ScriptObjectPtr& other) const { return other.get() == this; }

// Must agree with IsEqual: both go by address, so equal objects hash alike.
std::size_t ScriptObject::Hash() const { return std::hash<const void*>()(this); }

std::shared_ptr<NativeObject> ScriptObject::DoCreatePendingAdapter() { return std::make_shared<NativeObject>(); }

void ScriptObject::InitializePendingAdapter(const std::shared_ptr<NativeObject>&) {}

void ScriptObject::Finalize() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    finalized_ = true;
}

bool ScriptObject::IsPending() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return finalized_ && factory_ && !adapter_;
}

// ---------------------------------------------------------------------------------------------
ScriptObjectPtr CreateScriptObject(const ScriptContextHdl& context, const std::string& className,
                                   const ScriptObjectInitializer& initializer) {
    // Held to the end so the context cannot go away while the object is built and initialized.
    const ScriptContextPtr liveContext = context.Lock();
    if (!liveContext) return ScriptObjectPtr();
    const ScriptObjectDefinitionPtr definition = ScriptDefinitions::GetInstance().GetObjectDefinition(className);
    if (!definition) return ScriptObjectPtr();
    const ScriptObjectPtr object = definition->CreateInstance(liveContext, false);
    if (object && initializer) initializer(object);
    return object;
}

}  // namespace scripting
}  // namespace zel

// SPDX-License-Identifier: BSD-3-Clause
// Scripting library: script classes, their definitions and items, the values that cross the
// script boundary, script contexts, promises, and the threads script calls may run on.
//
// How a host drives it: it creates a ScriptContext, looks a class up with
// ScriptDefinitions::GetInstance().GetObjectDefinition(name), creates instances with
// CreateScriptObject, and calls items with ScriptItemDefinitionBase::Call, passing arguments as
// shared boost::any values and reading the result under kValueKey of the value map.
// Libraries announce their classes at load with a ScriptObjectDefinitionRegistrar; a class's
// definition is built the first time a host looks a class up.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <typeinfo>
#include <utility>
#include <vector>

#include <boost/any.hpp>
#include <boost/function.hpp>
#include <boost/intrusive_ptr.hpp>

#include "zelcore.h"

namespace zel {
namespace scripting {

class ScriptObject;
class ScriptContext;
class ScriptObjectDefinitionBase;
class ScriptItemDefinitionBase;
class ValueType;

using ScriptObjectPtr = boost::intrusive_ptr<ScriptObject>;
using ScriptContextPtr = boost::intrusive_ptr<ScriptContext>;
using ScriptContextHdl = WeakPtr<ScriptContext>;
using ScriptObjectDefinitionPtr = boost::intrusive_ptr<ScriptObjectDefinitionBase>;
using ScriptItemDefinitionPtr = boost::intrusive_ptr<ScriptItemDefinitionBase>;

// Values cross the boundary type-erased. Arguments arrive by position; a result is written under
// kValueKey of a map from UTF-8 key to value.
using ValuePtr = std::shared_ptr<boost::any>;
using Arguments = std::vector<ValuePtr>;
using ValueMap = std::map<std::string, ValuePtr>;
using TypeInfo = std::shared_ptr<const ValueType>;
constexpr const char* kValueKey = "value";

// ---------------------------------------------------------------------------------------------
// Errors of the layer.
constexpr std::uint32_t kScriptValueExceptionCode = 0xF8660001;
constexpr std::uint32_t kInternalErrorExceptionCode = 0xF8660002;

// An argument that cannot be read as its parameter type, or a result that does not fit its type.
class ScriptValueException : public zel_exception {
public:
    explicit ScriptValueException(std::string message) : zel_exception(std::move(message), kScriptValueExceptionCode) {}
};

// A call the layer cannot carry out (no thread to run it on, a time-out, an unknown form).
class InternalErrorException : public zel_exception {
public:
    explicit InternalErrorException(std::string message)
        : zel_exception(std::move(message), kInternalErrorExceptionCode) {}
};

// The readable form of a class's run-time type name ("CSC::Scripting::ColorSpaceObject"): the
// key under which component groups of that class are registered.
std::string ReadableTypeName(const std::type_info& type);

// ---------------------------------------------------------------------------------------------
// Value types. A type object names the native type of a value and, for script objects, the
// script class the object must have (empty for plain values and for "any class").
class ValueType {
public:
    virtual ~ValueType() = default;

    const std::type_info& NativeType() const { return *nativeType_; }
    const std::string& ScriptClass() const { return scriptClass_; }
    // True when value holds the native type and, for a script object, one of the script class;
    // an empty object reference fits every class.
    virtual bool Fits(const boost::any& value) const = 0;

protected:
    ValueType(const std::type_info& nativeType, std::string scriptClass)
        : nativeType_(&nativeType), scriptClass_(std::move(scriptClass)) {}

private:
    const std::type_info* nativeType_;
    std::string scriptClass_;
};

// Throws ScriptValueException unless the map holds a value under kValueKey that fits type.
void ReValidatePropertyValue(const TypeInfo& type, const ValueMap& map);

namespace detail {
bool ObjectHasScriptClass(const ScriptObjectPtr& object, const std::string& scriptClass);

template <class T>
bool HasScriptClass(const T&, const std::string&) {
    return true;
}
inline bool HasScriptClass(const ScriptObjectPtr& object, const std::string& scriptClass) {
    return ObjectHasScriptClass(object, scriptClass);
}

[[noreturn]] void ThrowArgumentMismatch(std::size_t index, const std::type_info& expected,
                                        const std::string& scriptClass, bool missing);
[[noreturn]] void ThrowResultMismatch(const std::type_info& type, const std::string& scriptClass);
}  // namespace detail

template <class T>
class TypedValueType : public ValueType {
public:
    bool Fits(const boost::any& value) const override {
        const T* held = boost::any_cast<T>(&value);
        return held && detail::HasScriptClass(*held, ScriptClass());
    }

protected:
    explicit TypedValueType(std::string scriptClass) : ValueType(typeid(T), std::move(scriptClass)) {}
};

// The type of an argument.
template <class T>
class ParameterType final : public TypedValueType<T> {
public:
    explicit ParameterType(std::string scriptClass = std::string()) : TypedValueType<T>(std::move(scriptClass)) {}

    // Argument index, read as T (a reference into the argument, valid while arguments is).
    // Throws ScriptValueException when it is missing or does not fit.
    const T& Validate(std::size_t index, const Arguments& arguments) const {
        const bool missing = index >= arguments.size() || !arguments[index];
        if (missing || !this->Fits(*arguments[index]))
            detail::ThrowArgumentMismatch(index, typeid(T), this->ScriptClass(), missing);
        return boost::any_cast<const T&>(*arguments[index]);
    }
};

// The type of a result or property value.
template <class T>
class PropertyType final : public TypedValueType<T> {
public:
    explicit PropertyType(std::string scriptClass = std::string()) : TypedValueType<T>(std::move(scriptClass)) {}

    // Stores value under kValueKey (a list's storage is handed over, not copied). Throws
    // ScriptValueException for a script object of another class.
    void Validate(T value, ValueMap& map) const {
        if (!detail::HasScriptClass(value, this->ScriptClass()))
            detail::ThrowResultMismatch(typeid(T), this->ScriptClass());
        map[kValueKey] = std::make_shared<boost::any>(std::move(value));
    }
};

template <class T>
std::shared_ptr<const ParameterType<T>> MakeParameterType(std::string scriptClass = std::string()) {
    return std::make_shared<const ParameterType<T>>(std::move(scriptClass));
}
template <class T>
std::shared_ptr<const PropertyType<T>> MakePropertyType(std::string scriptClass = std::string()) {
    return std::make_shared<const PropertyType<T>>(std::move(scriptClass));
}

// A shared argument value, as a host passes it.
template <class T>
ValuePtr MakeValue(T value) {
    return std::make_shared<boost::any>(std::move(value));
}

// ---------------------------------------------------------------------------------------------
// Script contexts: where scripts run. Objects refer to their context by handle, so a context
// ends when its host lets go of it.
constexpr std::uint32_t kScriptContextFlag_Asynchronous = 4;  // calls may answer with a promise

class ScriptContext : public RefCountedObjectWithWeakPtr {
public:
    static ScriptContextPtr Create(std::uint32_t flags);
    std::uint32_t GetFlags() const { return flags_; }

private:
    explicit ScriptContext(std::uint32_t flags) : flags_(flags) {}
    const std::uint32_t flags_;
};

// ---------------------------------------------------------------------------------------------
// Native objects: values of the host side (adapters, promises) held by shared pointer.
class NativeObject {
public:
    virtual ~NativeObject() = default;
};

enum class PromiseState { kPending, kResolved, kRejected };

// The answer of an asynchronous call. It settles once: later Resolve or Reject calls are ignored.
class NativePromise : public NativeObject {
public:
    explicit NativePromise(ScriptContextHdl context) : context_(std::move(context)) {}

    void Resolve(const ValueMap& value, const TypeInfo& type) { Settle(PromiseState::kResolved, value, type); }
    void Reject(const ValueMap& value, const TypeInfo& type) { Settle(PromiseState::kRejected, value, type); }

    PromiseState GetState() const;
    // Waits until the promise is settled; false when the time ran out first.
    bool Wait(std::chrono::milliseconds timeout) const;
    ValueMap GetValue() const;
    TypeInfo GetValueType() const;
    const ScriptContextHdl& GetContextHdl() const { return context_; }

private:
    void Settle(PromiseState state, const ValueMap& value, const TypeInfo& type);

    const ScriptContextHdl context_;
    mutable std::mutex mutex_;
    mutable std::condition_variable settled_;
    PromiseState state_ = PromiseState::kPending;
    ValueMap value_;
    TypeInfo type_;
};

// ---------------------------------------------------------------------------------------------
// The UI thread: a thread of the layer's own that runs queued functions one after another.
// Hosts (and tests) start and stop it; stopping runs what is queued, then waits for the thread.
bool StartUIThread();  // false when it already runs
bool StopUIThread();   // false when it does not run, or when called on the UI thread itself
bool IsUIThreadRunning();
bool IsUIThread();

// Queues function on the UI thread; false when it is empty or no UI thread runs.
bool CallFunctionOnUIThread(boost::function<void()> function);

constexpr std::uint32_t kWaitForever = 0xFFFFFFFFu;
// Runs function on the UI thread and waits for it (at once when called on the UI thread). An
// exception of the function reaches the caller. False when it is empty, when no UI thread runs,
// or when it did not end within timeoutMilliseconds (it may still run later).
bool DirectVoidCallOnUIThread(boost::function<void()> function, std::uint32_t timeoutMilliseconds);

// ---------------------------------------------------------------------------------------------
// Script objects.
class ScriptObjectBase : public RefCountedObjectWithWeakPtr {
public:
    void SetContext(const ScriptContextPtr& context);
    ScriptContextPtr GetContext() const;  // empty when the context has ended
    ScriptContextHdl GetContextHdl() const;

protected:
    ScriptObjectBase() = default;
    ~ScriptObjectBase() override = default;

private:
    mutable std::mutex contextMutex_;
    ScriptContextHdl context_;
};

// The base of every script class. The class name given to the constructor is the script class
// name; it outlives the object (a literal).
class ScriptObject : public ScriptObjectBase {
public:
    explicit ScriptObject(const char* className) : className_(className) {}
    const char* GetClassName() const { return className_; }

    ~ScriptObject() override;
    // True when the object must end on the UI thread (when one runs).
    virtual bool DestructOnMainThread() const { return false; }
    virtual void SetDefinition(const ScriptObjectDefinitionPtr& definition);
    virtual ScriptObjectDefinitionPtr GetDefinition() const;
    // Adds an instance of a component definition, made in this object's context.
    virtual void AddComponent(const ScriptObjectDefinitionPtr& componentDefinition);
    virtual void SetFactoryObject();
    virtual bool IsFactoryObject() const;
    virtual void SetEventTarget();
    virtual bool IsEventTarget() const;
    virtual void LockObject() const;
    virtual void UnlockObject() const;
    // True on the owner's thread, and on every thread while no owner is set.
    virtual bool IsObjectOwner() const;
    virtual void SetAdapter(const std::shared_ptr<NativeObject>& adapter);
    // The adapter; a pending object gets one made first.
    virtual std::shared_ptr<NativeObject> GetAdapter();
    virtual void ClearAdapter();
    virtual bool HasAdapter() const;
    virtual void Invalidate();
    virtual bool IsValid() const;
    virtual void SetObjectOwner(std::thread::id owner);
    // Default: the same object.
    virtual bool IsEqual(const ScriptObjectPtr& other) const;
    virtual std::size_t Hash() const;
    virtual std::shared_ptr<NativeObject> DoCreatePendingAdapter();
    virtual void InitializePendingAdapter(const std::shared_ptr<NativeObject>& adapter);

    // Ends set-up; from here on a factory object without an adapter is pending.
    void Finalize();
    bool IsPending() const;
    std::vector<ScriptObjectPtr> GetComponents() const;

protected:
    void DestroyObject() const override;

private:
    const char* const className_;
    mutable std::recursive_mutex mutex_;
    ScriptObjectDefinitionPtr definition_;
    std::vector<ScriptObjectPtr> components_;
    std::shared_ptr<NativeObject> adapter_;
    bool factory_ = false;
    bool eventTarget_ = false;
    bool finalized_ = false;
    std::atomic<bool> valid_{true};
    std::atomic<std::thread::id> owner_{std::thread::id()};
};

// Creates an object of a registered class in the context and runs initializer on it. Empty when
// the context has ended or no class of that name is registered.
using ScriptObjectInitializer = boost::function<void(const ScriptObjectPtr&)>;
ScriptObjectPtr CreateScriptObject(const ScriptContextHdl& context, const std::string& className,
                                   const ScriptObjectInitializer& initializer);

// ---------------------------------------------------------------------------------------------
// Items: the properties and methods of a class.
//
// Flag word: (B << 6) | (F & 0x580000) | (G & 0x60000) | kind, kind 4 for a method and 1 for a
// property. Bit 0x100000 runs calls from asynchronous contexts on a CPU-bound executor and bit
// 0x200000 on the UI thread; without either, a call runs at once on the calling thread.
enum class ItemKind : std::uint32_t { kProperty = 1, kMethod = 4 };
constexpr std::uint32_t kItemFlag_CPUBound = 0x100000;
constexpr std::uint32_t kItemFlag_UIThread = 0x200000;
constexpr std::uint32_t MakeItemFlags(ItemKind kind, bool b, std::uint32_t f, std::uint32_t g) {
    return (std::uint32_t(b) << 6) | (f & 0x580000u) | (g & 0x60000u) | std::uint32_t(kind);
}

constexpr std::uint32_t kDefaultSynchronousTimeoutMilliseconds = 10000;

class ScriptItemDefinitionBase : public RefCountedObjectWithWeakPtr {
public:
    // An invoker bound to one object: reads the arguments, calls the member, writes the result.
    using BoundInvoker = boost::function<void(const Arguments&, ValueMap&)>;

    std::uint32_t GetFlags() const { return flags_; }
    bool IsMethod() const { return (flags_ & std::uint32_t(ItemKind::kMethod)) != 0; }
    const std::string& GetName() const { return name_; }
    const std::string& GetDescription() const { return description_; }
    const TypeInfo& GetValueType() const { return valueType_; }
    const std::vector<TypeInfo>& GetParameterTypes() const { return parameterTypes_; }
    std::uint32_t GetSynchronousTimeout() const { return synchronousTimeout_.load(); }
    void SetSynchronousTimeout(std::uint32_t milliseconds) { synchronousTimeout_.store(milliseconds); }

    // A method call or property read. Does nothing when an argument is missing, when the object
    // is not of the item's class or when there is nothing to call. Returns the item's value type;
    // a call answered with a promise returns the promise's type and writes the promise into result
    // as a std::shared_ptr<NativeObject>. Throws what the member or the value types throw, and
    // InternalErrorException when the call cannot be handed to its thread.
    TypeInfo Call(const ScriptObjectPtr& object, const Arguments* arguments, ValueMap* result) const;
    // A property write; does nothing for items without a writer.
    void Write(const ScriptObjectPtr& object, const Arguments* arguments, ValueMap* result) const;

protected:
    ScriptItemDefinitionBase(std::uint32_t flags, std::string name, TypeInfo valueType,
                             std::vector<TypeInfo> parameterTypes, std::string description)
        : flags_(flags),
          name_(std::move(name)),
          valueType_(std::move(valueType)),
          parameterTypes_(std::move(parameterTypes)),
          description_(std::move(description)) {}

    // Empty when the object is not of the item's class or the invoker is empty.
    virtual BoundInvoker BindReader(const ScriptObjectPtr& object) const = 0;
    virtual BoundInvoker BindWriter(const ScriptObjectPtr& object) const = 0;

private:
    const std::uint32_t flags_;
    const std::string name_;
    const TypeInfo valueType_;
    const std::vector<TypeInfo> parameterTypes_;
    const std::string description_;
    std::atomic<std::uint32_t> synchronousTimeout_{kDefaultSynchronousTimeoutMilliseconds};
};

template <class T>
class ScriptItemDefinition final : public ScriptItemDefinitionBase {
public:
    using Invoker = boost::function<void(T& object, const Arguments& arguments, ValueMap& result)>;

    ScriptItemDefinition(std::uint32_t flags, std::string name, TypeInfo valueType,
                         std::vector<TypeInfo> parameterTypes, std::string description, Invoker reader,
                         Invoker writer = Invoker())
        : ScriptItemDefinitionBase(flags, std::move(name), std::move(valueType), std::move(parameterTypes),
                                   std::move(description)),
          reader_(std::move(reader)),
          writer_(std::move(writer)) {}

protected:
    BoundInvoker BindReader(const ScriptObjectPtr& object) const override { return Bind(object, reader_); }
    BoundInvoker BindWriter(const ScriptObjectPtr& object) const override { return Bind(object, writer_); }

private:
    static BoundInvoker Bind(const ScriptObjectPtr& object, const Invoker& invoker) {
        T* typed = dynamic_cast<T*>(object.get());
        if (!typed || !invoker) return BoundInvoker();
        // The bound call holds a use count on the object for as long as it may run.
        boost::intrusive_ptr<T> held(typed);
        return [held, invoker](const Arguments& arguments, ValueMap& result) { invoker(*held, arguments, result); };
    }

    const Invoker reader_;
    const Invoker writer_;
};

namespace detail {
template <class T, class R, class Member, class Parameters, std::size_t... I>
void InvokeMember(T& object, const Member& member, const PropertyType<R>& resultType, const Parameters& parameters,
                  const Arguments& arguments, ValueMap& result, std::index_sequence<I...>) {
    resultType.Validate((object.*member)(std::get<I>(parameters)->Validate(I, arguments)...), result);
}
}  // namespace detail

// An item whose reader calls member on the object with the arguments in position order and
// writes what it returns with resultType. member may be private to T when T builds the item.
template <class T, class R, class Member, class... P>
boost::intrusive_ptr<ScriptItemDefinition<T>> MakeMemberItem(
    std::uint32_t flags, std::string name, std::shared_ptr<const PropertyType<R>> resultType, Member member,
    std::string description, std::shared_ptr<const ParameterType<P>>... parameterTypes) {
    auto parameters = std::make_tuple(parameterTypes...);
    typename ScriptItemDefinition<T>::Invoker reader = [resultType, member, parameters](
                                                           T& object, const Arguments& arguments, ValueMap& result) {
        detail::InvokeMember(object, member, *resultType, parameters, arguments, result,
                             std::index_sequence_for<P...>());
    };
    return boost::intrusive_ptr<ScriptItemDefinition<T>>(
        new ScriptItemDefinition<T>(flags, std::move(name), resultType, std::vector<TypeInfo>{parameterTypes...},
                                    std::move(description), std::move(reader)));
}

// ---------------------------------------------------------------------------------------------
// Definitions: one per script class.
class ScriptObjectDefinitionBase : public RefCountedObjectWithWeakPtr {
public:
    // The definition being built, while a ScriptDefinitionContext on it exists.
    static ScriptObjectDefinitionPtr sCurrent;

    struct Namespace {
        std::string name;
        std::uint32_t flags;
    };
    using ComponentList = std::vector<ScriptObjectDefinitionPtr>;

    const std::string& GetName() const { return name_; }
    const std::string& GetDescription() const { return description_; }

    // Adds a namespace, or gives an existing one new flags.
    void AddOrModifyNamespace(const std::string& name, std::uint32_t flags);
    std::vector<Namespace> GetNamespaces() const;
    // Adds a property or method; an item of the same name is replaced in its place.
    void AddProperty(const ScriptItemDefinitionPtr& item);
    std::vector<ScriptItemDefinitionPtr> GetItems() const;  // in the order added
    ScriptItemDefinitionPtr FindItem(const std::string& name) const;
    void AddComponent(const ScriptObjectDefinitionPtr& component);
    ComponentList::const_iterator ComponentsBegin() const { return components_.begin(); }
    ComponentList::const_iterator ComponentsEnd() const { return components_.end(); }
    // Object flags; 0x400 makes every instance an event target.
    std::uint32_t GetObjectFlags(bool inherited) const;
    void SetObjectFlags(std::uint32_t flags);

    virtual const std::type_info& GetClassType() const = 0;
    // Runs the class's DefineObject with this definition current.
    virtual void Define() = 0;
    // A new, finalised instance in the context; empty without a context.
    virtual ScriptObjectPtr CreateInstance(const ScriptContextPtr& context, bool factory) = 0;

protected:
    ScriptObjectDefinitionBase(std::string name, std::string description)
        : name_(std::move(name)), description_(std::move(description)) {}
    // Everything after construction: context, definition, flags, components, Finalize.
    ScriptObjectPtr SetUpInstance(const ScriptObjectPtr& object, const ScriptContextPtr& context, bool factory);

private:
    const std::string name_;
    const std::string description_;
    // Written while the definition is built (one thread), read-only afterwards.
    std::vector<Namespace> namespaces_;
    std::vector<ScriptItemDefinitionPtr> items_;
    ComponentList components_;
    std::uint32_t objectFlags_ = 0;
};

// Makes its definition current while it exists.
class ScriptDefinitionContext {
public:
    explicit ScriptDefinitionContext(const ScriptObjectDefinitionPtr& definition);
    ~ScriptDefinitionContext();
    ScriptDefinitionContext(const ScriptDefinitionContext&) = delete;
    ScriptDefinitionContext& operator=(const ScriptDefinitionContext&) = delete;

private:
    ScriptObjectDefinitionPtr previous_;
};

template <class T>
class ScriptObjectDefinitionBaseT : public ScriptObjectDefinitionBase {
public:
    const std::type_info& GetClassType() const override { return typeid(T); }

    void Define() override {
        ScriptDefinitionContext context(this);
        // A failing definition keeps the items added before the failure.
        try {
            T::DefineObject();
        } catch (const std::exception&) {
        }
    }

protected:
    using ScriptObjectDefinitionBase::ScriptObjectDefinitionBase;
};

template <class T>
class ScriptObjectDefinition final : public ScriptObjectDefinitionBaseT<T> {
public:
    ScriptObjectDefinition(std::string name, std::string description)
        : ScriptObjectDefinitionBaseT<T>(std::move(name), std::move(description)) {}

    ScriptObjectPtr CreateInstance(const ScriptContextPtr& context, bool factory) override {
        if (!context) return ScriptObjectPtr();
        return this->SetUpInstance(ScriptObjectPtr(new T()), context, factory);
    }
};

// True while a definition of class T is being built.
template <class T>
bool IsDefining() {
    return dynamic_cast<ScriptObjectDefinitionBaseT<T>*>(ScriptObjectDefinitionBase::sCurrent.get()) != nullptr;
}

// Adds an item of class T to the definition being built, if that is T's.
template <class T>
void DefineItem(const boost::intrusive_ptr<ScriptItemDefinition<T>>& item) {
    if (IsDefining<T>()) ScriptObjectDefinitionBase::sCurrent->AddProperty(item);
}

// ---------------------------------------------------------------------------------------------
// Registration.
class ScriptObjectDefinitionInitiatorBase : public RefCountedObjectWithWeakPtr {
public:
    // Builds and registers the definition (bound to the ScriptDefinitions singleton).
    virtual boost::function<void()> GetDefinitionFunction() const = 0;
    // The class it defines.
    virtual const std::type_info& GetDefinedClass() const = 0;
};
using ScriptObjectDefinitionInitiatorPtr = boost::intrusive_ptr<ScriptObjectDefinitionInitiatorBase>;

// The set of definitions of the process.
class ScriptDefinitions {
public:
    static ScriptDefinitions& GetInstance();

    void AddObjectDefinition(const std::string& name, const ScriptObjectDefinitionPtr& definition);
    // Both build the definitions registered since the last lookup first.
    ScriptObjectDefinitionPtr GetObjectDefinition(const std::string& name);
    std::vector<std::string> GetObjectDefinitionNames();

    // Component groups: definitions added to every definition of a class, keyed by the class's
    // ReadableTypeName. Register them before the class's definition is built.
    void AddScriptComponentGroupDefinition(const std::string& key, const ScriptObjectDefinitionPtr& definition);
    std::vector<ScriptObjectDefinitionPtr> GetScriptComponentGroupDefinitions(const std::string& key) const;

    void RegisterInitiator(const ScriptObjectDefinitionInitiatorPtr& initiator);
    // Forgets the initiator and every definition it added (its library is going away).
    void UnregisterInitiator(const ScriptObjectDefinitionInitiatorPtr& initiator);

    ScriptDefinitions(const ScriptDefinitions&) = delete;
    ScriptDefinitions& operator=(const ScriptDefinitions&) = delete;

private:
    ScriptDefinitions() = default;
    void BuildPendingDefinitions();

    std::recursive_mutex buildMutex_;  // one build at a time; a definition function may look up
    mutable std::mutex mutex_;         // the maps and lists below
    std::vector<ScriptObjectDefinitionInitiatorPtr> pending_;
    const ScriptObjectDefinitionInitiatorBase* building_ = nullptr;  // guarded by buildMutex_
    std::map<std::string, ScriptObjectDefinitionPtr> definitions_;
    std::map<std::string, const ScriptObjectDefinitionInitiatorBase*> definedBy_;
    std::map<std::string, std::vector<ScriptObjectDefinitionPtr>> componentGroups_;
};

// The definition function of class T: build the definition, define its items, add the
// component groups of the class, register it under the class name.
template <class T>
void BuildScriptObjectDefinition(ScriptDefinitions& definitions) {
    const boost::intrusive_ptr<ScriptObjectDefinition<T>> definition(
        new ScriptObjectDefinition<T>(T::GetClassname(), T::GetDescription()));
    definition->Define();
    for (const ScriptObjectDefinitionPtr& component :
         definitions.GetScriptComponentGroupDefinitions(ReadableTypeName(typeid(T))))
        definition->AddComponent(component);
    definitions.AddObjectDefinition(T::GetClassname(), definition);
}

template <class T>
class ScriptObjectDefinitionInitiator final : public ScriptObjectDefinitionInitiatorBase {
public:
    boost::function<void()> GetDefinitionFunction() const override {
        ScriptDefinitions* definitions = &ScriptDefinitions::GetInstance();
        return [definitions] { BuildScriptObjectDefinition<T>(*definitions); };
    }
    const std::type_info& GetDefinedClass() const override { return typeid(T); }
};

// Announces a class for as long as it exists: a library keeps one per class in a static.
class ScriptObjectDefinitionRegistrar {
public:
    explicit ScriptObjectDefinitionRegistrar(ScriptObjectDefinitionInitiatorPtr initiator);
    ~ScriptObjectDefinitionRegistrar();
    const ScriptObjectDefinitionInitiatorPtr& GetInitiator() const { return initiator_; }

    ScriptObjectDefinitionRegistrar(const ScriptObjectDefinitionRegistrar&) = delete;
    ScriptObjectDefinitionRegistrar& operator=(const ScriptObjectDefinitionRegistrar&) = delete;

private:
    const ScriptObjectDefinitionInitiatorPtr initiator_;
};

template <class T>
ScriptObjectDefinitionInitiatorPtr MakeScriptObjectDefinitionInitiator() {
    return ScriptObjectDefinitionInitiatorPtr(new ScriptObjectDefinitionInitiator<T>());
}

}  // namespace scripting
}  // namespace zel

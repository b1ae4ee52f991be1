// SPDX-License-Identifier: BSD-3-Clause
// Core library: identifiers, hashing, locking, tracing, the debug database, contract reports,
// exceptions, recycled memory, strings, counted interface references and the processor's
// instruction sets.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>

#include <boost/intrusive_ptr.hpp>

namespace zel {

// ---------------------------------------------------------------------------------------------
// Guid: 16 bytes, compared byte-wise.
struct Guid {
    std::array<std::uint8_t, 16> bytes{};

    Guid() = default;
    static Guid FromBytes(const std::uint8_t* sixteenBytes);

    // The 16 bytes as stored.
    std::array<std::uint8_t, 16> GuidToBytes() const { return bytes; }
    // Lower-case hexadecimal, 32 digits, for diagnostics.
    std::string ToString() const;

    friend bool operator==(const Guid& a, const Guid& b) { return a.bytes == b.bytes; }
    friend bool operator!=(const Guid& a, const Guid& b) { return !(a == b); }
};

// Orders Guids by memcmp of their 16 bytes.
struct GuidLess {
    bool operator()(const Guid& a, const Guid& b) const;
};

// ---------------------------------------------------------------------------------------------
// Murmur3 mixer: streaming MurmurHash3 x64 128-bit. Feeding a byte sequence in any number of
// UpdateHashState calls gives the same result as hashing it in one piece.
struct Murmur3MixerState {
    explicit Murmur3MixerState(std::uint32_t seed = 0);

    std::uint64_t h1;
    std::uint64_t h2;
    std::uint8_t pending[16];
    std::size_t pendingSize;
    std::uint64_t totalLength;
};

void UpdateHashState(Murmur3MixerState& state, const void* data, std::size_t size);
// Finalises the state into result: h1 then h2, each little-endian (the byte order of the
// reference implementation's output).
void GetHashResult(Murmur3MixerState& state, Guid& result);

// ---------------------------------------------------------------------------------------------
// RecursiveMutex with named lock sites and a timed wait. When the wait runs out the site name is
// traced (category "zelcore", level 1) and the wait goes on: a lock is never granted untaken.
class RecursiveMutex {
public:
    explicit RecursiveMutex(const char* name = nullptr);
    RecursiveMutex(const RecursiveMutex&) = delete;
    RecursiveMutex& operator=(const RecursiveMutex&) = delete;

    void Lock(const char* site, std::uint32_t timeoutMilliseconds);
    void Unlock();

    // How many times a wait ran out since start; a diagnostic for tests.
    std::uint64_t TimeoutCount() const { return timeouts_.load(); }

private:
    std::string name_;
    std::recursive_timed_mutex mutex_;
    std::atomic<std::uint64_t> timeouts_{0};
};

// Locks on construction, unlocks on destruction, exceptions included.
class ScopedRecursiveLock {
public:
    ScopedRecursiveLock(RecursiveMutex& mutex, const char* site, std::uint32_t timeoutMilliseconds) : mutex_(mutex) {
        mutex_.Lock(site, timeoutMilliseconds);
    }
    ~ScopedRecursiveLock() { mutex_.Unlock(); }
    ScopedRecursiveLock(const ScopedRecursiveLock&) = delete;
    ScopedRecursiveLock& operator=(const ScopedRecursiveLock&) = delete;

private:
    RecursiveMutex& mutex_;
};

// ---------------------------------------------------------------------------------------------
// Tracing. A category is enabled up to a level; every change of that configuration increments
// TraceChangeCount, so trace sites can cache TraceEnabled between changes.
using TraceSink = std::function<void(int level, const std::string& category, const std::string& message)>;

void Trace(int level, const char* category, const std::string& message);
// True when messages of this category and level are sent. A category that was never configured
// answers defaultEnabled.
bool TraceEnabled(const char* category, int level, bool defaultEnabled);
std::uint32_t TraceChangeCount();

// Enables the category for every level up to and including maxLevel; a negative maxLevel turns it
// off. Increments the change count.
void SetTraceLevel(const std::string& category, int maxLevel);
// Forgets every category setting. Increments the change count.
void ResetTraceConfiguration();
// Replaces where messages go (default: nowhere). Returns the previous sink. Thread-safe.
TraceSink SetTraceSink(TraceSink sink);

// ---------------------------------------------------------------------------------------------
// Debug database: a process-wide, thread-safe map from key to text. Reading an entry takes no
// lock (switches are read on every conversion, from any number of threads); writers take one
// among themselves. A key keeps each distinct text it was ever given, so a reader never sees a
// text freed under it: switches take a handful of values.
class DebugDatabase {
public:
    static DebugDatabase& Instance();

    std::string GetEntry(const std::string& key, const std::string& defaultValue) const;
    void SetEntry(const std::string& key, const std::string& value);
    void RemoveEntry(const std::string& key);

private:
    DebugDatabase() = default;
    struct Impl;
    Impl& impl() const;
};

// ---------------------------------------------------------------------------------------------
// Contract dialog: reports a violated precondition and returns, so the caller goes on.
struct ContractReport {
    std::string condition;
    std::string sourceFile;
    std::string function;
    int line = 0;
};
using ContractSink = std::function<void(const ContractReport&)>;

void ContractDialog(const char* condition, const char* sourceFile, const char* function, int line);
// Replaces where reports go (default: traced, category "Contract", level 1). Returns the previous
// sink. Thread-safe.
ContractSink SetContractSink(ContractSink sink);

// ---------------------------------------------------------------------------------------------
// Exceptions. The message is the runtime_error's, so handlers of the standard type see it too.
class zel_exception : public std::runtime_error {
public:
    zel_exception(const std::string& message, std::uint32_t code);

    std::string GetMessage() const { return what(); }
    std::uint32_t GetCode() const { return code_; }

    void SetEntry(const std::string& key, const std::string& value) { entries_[key] = value; }
    // The entry's text, or empty when it was never set.
    std::string GetEntry(const std::string& key) const;

private:
    std::uint32_t code_;
    std::map<std::string, std::string> entries_;
};

constexpr std::uint32_t kNullPtrExceptionCode = 0xF865001E;

// Thrown when an empty interface reference is dereferenced; entry "type" names the interface.
class NullPtrException : public zel_exception {
public:
    explicit NullPtrException(const char* interfaceTypeName);
};

// ---------------------------------------------------------------------------------------------
// Recycling allocator: small blocks go back to per-size free lists instead of to the heap, so
// short-lived strings and containers do not churn malloc. Blocks of any size are valid to free
// from any thread.
void* RecyclingAllocate(std::size_t bytes);
void RecyclingFree(void* block, std::size_t bytes) noexcept;

template <class T>
struct RecyclingAllocator {
    using value_type = T;

    RecyclingAllocator() noexcept = default;
    template <class U>
    RecyclingAllocator(const RecyclingAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
        return static_cast<T*>(RecyclingAllocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { RecyclingFree(p, n * sizeof(T)); }

    template <class U>
    friend bool operator==(const RecyclingAllocator&, const RecyclingAllocator<U>&) {
        return true;
    }
    template <class U>
    friend bool operator!=(const RecyclingAllocator&, const RecyclingAllocator<U>&) {
        return false;
    }
};

// Narrow (UTF-8) and wide (UTF-16) strings of the recycling allocator.
using UTF8String = std::basic_string<char, std::char_traits<char>, RecyclingAllocator<char>>;
using UTF16String = std::basic_string<char16_t, std::char_traits<char16_t>, RecyclingAllocator<char16_t>>;

namespace string {
// Ill-formed input (unpaired surrogates, invalid UTF-8 sequences) becomes U+FFFD.
UTF8String UTF16to8(const UTF16String& text);
UTF16String UTF8to16(const std::string& text);
UTF16String UTF8to16(const UTF8String& text);
std::string UTF16toStdString(const UTF16String& text);
}  // namespace string

// ---------------------------------------------------------------------------------------------
// RecycledMemory: a byte block with a data address and a size, either owned or attached to a
// buffer that another owner keeps alive.
class RecycledMemory {
public:
    static std::shared_ptr<RecycledMemory> Create(std::size_t size);

    // Replaces the contents by a zero-filled block of size bytes. False when it cannot be had.
    bool Allocate(std::size_t size);
    // Refers to size bytes at data, keeping owner alive for as long as this block lives.
    void AttachToExternalBuffer(std::shared_ptr<const void> owner, void* data, std::size_t size);

    std::uint8_t* data() { return data_; }
    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }

    RecycledMemory(const RecycledMemory&) = delete;
    RecycledMemory& operator=(const RecycledMemory&) = delete;
    ~RecycledMemory();

private:
    RecycledMemory() = default;
    void Release();

    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    bool owned_ = false;
    std::shared_ptr<const void> owner_;
};

// ---------------------------------------------------------------------------------------------
// Counted interface references.
//
// Objects derive from IObject and answer QueryInterface with a pointer to the interface for an
// identifier they implement, else nullptr. An interface type I declares
//   static const zel::Guid kInterfaceId;      (identifier to query)
//   static constexpr const char* kTypeName;   (its name, for NullPtrException)
class IObject {
public:
    virtual ~IObject() = default;
    virtual void* QueryInterface(const Guid& interfaceId) = 0;
};

// Parses "{58D1D4D6-E9FB-4FE0-A8BC-3A3C7634EB3B}" into the bytes in the order written.
Guid GuidFromString(const char* text);

template <class I>
class InterfaceRef {
public:
    InterfaceRef() = default;
    InterfaceRef(I* iface, IObject* object, std::shared_ptr<IObject> control)
        : iface_(iface), object_(object), control_(std::move(control)) {
        if (!iface_ || !object_) Reset();
    }

    // A reference to an object's own interface: the object and the control block are the object.
    template <class T>
    static InterfaceRef FromObject(const std::shared_ptr<T>& object) {
        if (!object) return InterfaceRef();
        return InterfaceRef(static_cast<I*>(object.get()), object.get(), object);
    }

    bool empty() const { return iface_ == nullptr || object_ == nullptr; }
    explicit operator bool() const { return !empty(); }

    I* operator->() const { return &Deref(); }
    I& operator*() const { return Deref(); }
    I* get() const { return iface_; }
    IObject* object() const { return object_; }
    const std::shared_ptr<IObject>& control() const { return control_; }
    void Reset() {
        iface_ = nullptr;
        object_ = nullptr;
        control_.reset();
    }

    // Another interface of the same object, sharing the control block; empty when the object
    // does not offer it, or when this reference is empty.
    template <class J>
    InterfaceRef<J> Query() const {
        if (empty()) return InterfaceRef<J>();
        auto* other = static_cast<J*>(object_->QueryInterface(J::kInterfaceId));
        return InterfaceRef<J>(other, object_, control_);
    }

    // Same object (both empty counts as the same).
    template <class J>
    bool SameObject(const InterfaceRef<J>& other) const {
        return object_ == other.object();
    }

private:
    I& Deref() const {
        if (empty()) throw NullPtrException(I::kTypeName);
        return *iface_;
    }

    I* iface_ = nullptr;
    IObject* object_ = nullptr;
    std::shared_ptr<IObject> control_;
};

// ---------------------------------------------------------------------------------------------
// CPU-bound executor: runs posted tasks in order on a worker thread of its own. Releasing the
// executor does not wait: tasks already posted still run, then the worker ends.
class AsyncExecutor {
public:
    virtual ~AsyncExecutor() = default;
    // Queues the task; false when it is not accepted (an empty task).
    virtual bool Post(std::function<void()> task) = 0;
};

std::shared_ptr<AsyncExecutor> CreateCPUBoundExecutor();

// ---------------------------------------------------------------------------------------------
// Reference counting with weak references. Objects start with no use count; the first
// boost::intrusive_ptr (or AddUseCount) takes one, and releasing the last destroys the object.
// Counts are atomic, so references may be taken and dropped on any thread.
class RefCountedInterface {
public:
    virtual void AddUseCount() const = 0;
    virtual void ReleaseUseCount() const = 0;
    virtual long GetUseCount() const = 0;

protected:
    virtual ~RefCountedInterface() = default;
};

inline void intrusive_ptr_add_ref(const RefCountedInterface* object) { object->AddUseCount(); }
inline void intrusive_ptr_release(const RefCountedInterface* object) { object->ReleaseUseCount(); }

class RefCountedObjectWithWeakPtr : public virtual RefCountedInterface {
public:
    // The use count lives here, apart from the object, so that a weak reference can still ask it
    // after the object is gone.
    struct WeakLink {
        std::atomic<long> useCount{0};
    };

    void AddUseCount() const override;
    void ReleaseUseCount() const override;
    long GetUseCount() const override;
    const std::shared_ptr<WeakLink>& GetWeakLink() const { return link_; }

    RefCountedObjectWithWeakPtr(const RefCountedObjectWithWeakPtr&) = delete;
    RefCountedObjectWithWeakPtr& operator=(const RefCountedObjectWithWeakPtr&) = delete;

protected:
    RefCountedObjectWithWeakPtr();
    ~RefCountedObjectWithWeakPtr() override;
    // Runs when the last use count is released; deletes the object. An object that must end
    // elsewhere (on another thread) overrides it.
    virtual void DestroyObject() const;

private:
    std::shared_ptr<WeakLink> link_;
};

// A reference that does not keep its object alive. Lock gives a counted reference while the
// object lives and an empty one afterwards, also when the last reference goes on another thread.
template <class T>
class WeakPtr {
public:
    WeakPtr() = default;
    WeakPtr(T* object) : object_(object), link_(object ? object->GetWeakLink() : nullptr) {}
    WeakPtr(const boost::intrusive_ptr<T>& object) : WeakPtr(object.get()) {}

    boost::intrusive_ptr<T> Lock() const {
        if (!link_) return boost::intrusive_ptr<T>();
        long count = link_->useCount.load(std::memory_order_relaxed);
        while (count > 0) {
            if (link_->useCount.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel))
                return boost::intrusive_ptr<T>(object_, false);
        }
        return boost::intrusive_ptr<T>();
    }
    bool Expired() const { return !link_ || link_->useCount.load(std::memory_order_acquire) == 0; }
    void Reset() {
        object_ = nullptr;
        link_.reset();
    }

private:
    T* object_ = nullptr;
    std::shared_ptr<RefCountedObjectWithWeakPtr::WeakLink> link_;
};

// ---------------------------------------------------------------------------------------------
// Instruction sets: the one question every layer's vector kernels ask (the model converters'
// curves, the renderer's rows and blends, the colour engine's rows). The sets, narrowest first:
// the baseline of the build (scalar code, or vectors of the baseline instructions), AVX2 with
// FMA, and AVX-512 F, DQ and VL beside those. A kernel built for a set runs only where
// UsableInstructionSet() is at least that set.
enum class InstructionSet { kScalar, kAVX2, kAVX512 };

// The widest set this processor has, asked once per process.
InstructionSet ProcessorInstructionSet();
// The widest set kernels may use: the processor's, unless a test has capped it.
InstructionSet UsableInstructionSet();
// Test seam: keeps UsableInstructionSet at or below widest (kAVX512 lifts the cap), so that
// tests hold every variant against the others on a processor that has them all. Kernels chosen
// when an object is built (the converters' curve runners) follow the cap for objects built
// afterwards; the others at their next call.
void CapInstructionSet(InstructionSet widest);

// ---------------------------------------------------------------------------------------------
namespace config {
// The application's name, as PNG files credit it. A setting; tests may change it.
UTF16String GetClientName();
void SetClientName(const UTF16String& name);
}  // namespace config

}  // namespace zel

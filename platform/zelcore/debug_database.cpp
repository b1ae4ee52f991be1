// SPDX-License-Identifier: BSD-3-Clause
#include <atomic>
#include <mutex>
#include <unordered_set>

#include "zelcore.h"

namespace zel {

// Entries form a list that only grows at its head; an entry's text is an atomic pointer to one of
// the texts it has held, all kept for good. A reader follows published pointers only.
struct DebugDatabase::Impl {
    struct Entry {
        Entry(std::string entryKey, Entry* after) : key(std::move(entryKey)), next(after) {}
        const std::string key;
        Entry* const next;
        std::atomic<const std::string*> value{nullptr};  // null: not set
        std::unordered_set<std::string> texts;           // writers only; nodes never move
    };

    Entry* Find(const std::string& key) const {
        for (Entry* e = head.load(std::memory_order_acquire); e; e = e->next)
            if (e->key == key) return e;
        return nullptr;
    }

    std::mutex writers;
    std::atomic<Entry*> head{nullptr};
};

DebugDatabase& DebugDatabase::Instance() {
    static DebugDatabase instance;
    return instance;
}

// Never destroyed: switches are read from static destructors of other libraries too.
DebugDatabase::Impl& DebugDatabase::impl() const {
    static Impl* impl = new Impl;
    return *impl;
}

std::string DebugDatabase::GetEntry(const std::string& key, const std::string& defaultValue) const {
    const Impl::Entry* entry = impl().Find(key);
    const std::string* value = entry ? entry->value.load(std::memory_order_acquire) : nullptr;
    return value ? *value : defaultValue;
}

void DebugDatabase::SetEntry(const std::string& key, const std::string& value) {
    Impl& d = impl();
    std::lock_guard<std::mutex> lock(d.writers);
    Impl::Entry* entry = d.Find(key);
    if (!entry) {
        entry = new Impl::Entry(key, d.head.load(std::memory_order_relaxed));
        d.head.store(entry, std::memory_order_release);
    }
    entry->value.store(&*entry->texts.insert(value).first, std::memory_order_release);
}

void DebugDatabase::RemoveEntry(const std::string& key) {
    Impl& d = impl();
    std::lock_guard<std::mutex> lock(d.writers);
    if (Impl::Entry* entry = d.Find(key)) entry->value.store(nullptr, std::memory_order_release);
}

}  // namespace zel

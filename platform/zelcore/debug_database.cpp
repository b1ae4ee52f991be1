#include "zelcore.h"

#include <shared_mutex>
#include <unordered_map>

namespace zel {

struct DebugDatabase::Impl {
    mutable std::shared_mutex mutex;
    std::unordered_map<std::string, std::string> entries;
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
    Impl& d = impl();
    std::shared_lock<std::shared_mutex> lock(d.mutex);
    const auto it = d.entries.find(key);
    return it == d.entries.end() ? defaultValue : it->second;
}

void DebugDatabase::SetEntry(const std::string& key, const std::string& value) {
    Impl& d = impl();
    std::unique_lock<std::shared_mutex> lock(d.mutex);
    d.entries[key] = value;
}

void DebugDatabase::RemoveEntry(const std::string& key) {
    Impl& d = impl();
    std::unique_lock<std::shared_mutex> lock(d.mutex);
    d.entries.erase(key);
}

}  // namespace zel

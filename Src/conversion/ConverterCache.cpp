#include "conversion/ConverterCache.h"

namespace CSC {

ConverterHandle ConverterCache::Retrieve(const zel::ColorSpace& source, zel::PixelFormat sourceFormat,
                                         const zel::ColorSpace& destination, zel::PixelFormat destinationFormat,
                                         bool scenePreferred, const zel::Guid& key,
                                         const zel::ColorManagementSettings& settings) {
    zel::ScopedRecursiveLock lock(mutex_, kLockSite, kLockTimeoutMilliseconds);
    const auto found = map_.find(key);
    if (found != map_.end()) return found->second;

    ConverterHandle created;
    if (factory_) created = factory_(source, sourceFormat, destination, destinationFormat, scenePreferred, settings);
    if (!created) return created;
    map_.emplace(key, created);
    return created;
}

std::size_t ConverterCache::Size() const {
    zel::ScopedRecursiveLock lock(mutex_, kLockSite, kLockTimeoutMilliseconds);
    return map_.size();
}

ConverterHandle ConverterCache::Find(const zel::Guid& key) const {
    zel::ScopedRecursiveLock lock(mutex_, kLockSite, kLockTimeoutMilliseconds);
    const auto found = map_.find(key);
    return found != map_.end() ? found->second : ConverterHandle();
}

}  // namespace CSC

// SPDX-License-Identifier: BSD-3-Clause
// The provider library: hands out providers while the wrapper module has registered a backend.
#include <atomic>
#include <memory>
#include <mutex>

#include "ocioprovider.h"

// {6A1C3E52-8F0B-4D27-9B44-2E7F1C05D9A3}
const zel::Guid IOCIOAPIProvider::kInterfaceId = zel::GuidFromString("{6A1C3E52-8F0B-4D27-9B44-2E7F1C05D9A3}");

namespace ocioprovider {
namespace {

std::mutex& RegistryMutex() {
    static std::mutex mutex;
    return mutex;
}
std::shared_ptr<IOCIOBackend>& Registered() {
    static std::shared_ptr<IOCIOBackend> backend;
    return backend;
}
// Moves on whenever a backend comes or goes, so a processor knows whether the backend that built
// it is still the one registered. Never 0, the generation of "no processor".
std::atomic<std::uint64_t>& Generation() {
    static std::atomic<std::uint64_t> generation{1};
    return generation;
}

std::shared_ptr<IOCIOBackend> CurrentBackend(std::uint64_t* generation = nullptr) {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    if (generation) *generation = Generation().load();
    return Registered();
}

// Holds no reference to the backend: the backend's code lives in the wrapper module, so a
// provider kept after the module is unloaded would otherwise call into (or release through)
// unmapped code. Each call takes the backend registered at that moment, if any.
class Provider final : public zel::IObject, public IOCIOAPIProvider {
public:
    void* QueryInterface(const zel::Guid& interfaceId) override {
        if (interfaceId == IOCIOAPIProvider::kInterfaceId) return static_cast<IOCIOAPIProvider*>(this);
        return nullptr;
    }

    bool ColorSpacesMatch(const zel::ColorSpace& a, const zel::ColorSpace& b) override {
        const std::shared_ptr<IOCIOBackend> backend = CurrentBackend();
        return backend && backend->ColorSpacesMatch(a, b);
    }

    int ConvertColorSpace(const void* source, int sourceRowBytes, const zel::PixelFormat& sourceFormat,
                          const zel::ColorSpace& sourceColorSpace, void* destination, int destinationRowBytes,
                          const zel::PixelFormat& destinationFormat, const zel::ColorSpace& destinationColorSpace,
                          int width, int height, const zel::ColorManagementSettings& settings) override {
        const std::shared_ptr<IOCIOBackend> backend = CurrentBackend();
        if (!backend) return kOCIOErrorNoTransform;
        return backend->ConvertColorSpace(source, sourceRowBytes, sourceFormat, sourceColorSpace, destination,
                                          destinationRowBytes, destinationFormat, destinationColorSpace, width, height,
                                          settings);
    }

    OCIOProcessor CreateProcessor(const OCIOProcessorRequest& request) override {
        std::uint64_t generation = 0;
        const std::shared_ptr<IOCIOBackend> backend = CurrentBackend(&generation);
        if (!backend) return OCIOProcessor();
        return OCIOProcessor(generation, backend->BuildProcessor(request));
    }

    int ListNames(const std::string& configuration, OCIOConfigurationNames& names) override {
        const std::shared_ptr<IOCIOBackend> backend = CurrentBackend();
        return backend ? backend->ListNames(configuration, names) : kOCIOErrorNoTransform;
    }

    int DisplayViewColorSpace(const std::string& configuration, const std::string& display, const std::string& view,
                              std::string& colorSpace) override {
        const std::shared_ptr<IOCIOBackend> backend = CurrentBackend();
        return backend ? backend->DisplayViewColorSpace(configuration, display, view, colorSpace)
                       : kOCIOErrorNoTransform;
    }
};

}  // namespace

void RegisterOCIOBackend(std::shared_ptr<IOCIOBackend> backend) {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    Registered() = std::move(backend);
    Generation().fetch_add(1);
}

void UnregisterOCIOBackend(const IOCIOBackend* backend) {
    std::shared_ptr<IOCIOBackend> released;
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        if (Registered().get() == backend) {
            released = std::move(Registered());
            Generation().fetch_add(1);
        }
    }
}

const char* OCIOWrapperModuleFileName() { return CSC_OCIO_WRAPPER_FILE_NAME; }

}  // namespace ocioprovider

OCIOProcessor::OCIOProcessor(std::uint64_t generation, const ocioprovider::IOCIOBackendProcessor* processor)
    : generation_(generation), processor_(processor) {
    status_ = processor ? processor->Status() : ocioprovider::kOCIOErrorNoTransform;
}

const ocioprovider::IOCIOBackendProcessor* OCIOProcessor::Live() const {
    // Like the providers, a processor is not used while its module is being unloaded; once it
    // has been, the generation has moved on.
    if (!processor_ || ocioprovider::Generation().load(std::memory_order_acquire) != generation_) return nullptr;
    return processor_;
}

int OCIOProcessor::Convert(const void* source, int sourceRowBytes, const zel::PixelFormat& sourceFormat,
                           void* destination, int destinationRowBytes, const zel::PixelFormat& destinationFormat,
                           int width, int height) const {
    if (const ocioprovider::IOCIOBackendProcessor* processor = Live())
        return processor->Convert(source, sourceRowBytes, sourceFormat, destination, destinationRowBytes,
                                  destinationFormat, width, height);
    if (!source || !destination || width < 0 || height < 0) return ocioprovider::kOCIOErrorBadArgument;
    return ocioprovider::kOCIOErrorNoTransform;
}

int OCIOProcessor::ApplyToBGRA(float* pixels, int width, int height, std::ptrdiff_t rowBytes) const {
    if (const ocioprovider::IOCIOBackendProcessor* processor = Live())
        return processor->ApplyToBGRA(pixels, width, height, rowBytes);
    if (!pixels || width < 0 || height < 0) return ocioprovider::kOCIOErrorBadArgument;
    return ocioprovider::kOCIOErrorNoTransform;
}

zel::InterfaceRef<IOCIOAPIProvider> CreateOCIOAPIProvider() {
    {
        const std::shared_ptr<ocioprovider::IOCIOBackend> backend = ocioprovider::CurrentBackend();
        if (!backend || !backend->HasConfiguration()) return {};
    }
    return zel::InterfaceRef<IOCIOAPIProvider>::FromObject(std::make_shared<ocioprovider::Provider>());
}

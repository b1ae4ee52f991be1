// The provider library: hands out providers while the wrapper module has registered a backend.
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

std::shared_ptr<IOCIOBackend> CurrentBackend() {
    std::lock_guard<std::mutex> lock(RegistryMutex());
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
};

}  // namespace

void RegisterOCIOBackend(std::shared_ptr<IOCIOBackend> backend) {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    Registered() = std::move(backend);
}

void UnregisterOCIOBackend(const IOCIOBackend* backend) {
    std::shared_ptr<IOCIOBackend> released;
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        if (Registered().get() == backend) released = std::move(Registered());
    }
}

const char* OCIOWrapperModuleFileName() { return CSC_OCIO_WRAPPER_FILE_NAME; }

}  // namespace ocioprovider

zel::InterfaceRef<IOCIOAPIProvider> CreateOCIOAPIProvider() {
    {
        const std::shared_ptr<ocioprovider::IOCIOBackend> backend = ocioprovider::CurrentBackend();
        if (!backend || !backend->HasConfiguration()) return {};
    }
    return zel::InterfaceRef<IOCIOAPIProvider>::FromObject(std::make_shared<ocioprovider::Provider>());
}

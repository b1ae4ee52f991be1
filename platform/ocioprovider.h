// OpenColorIO provider library: OpenColorIO colour spaces, through the wrapper module.
#pragma once

#include "mediaframework.h"

// {identifier chosen by the provider library}
class IOCIOAPIProvider {
public:
    static const zel::Guid kInterfaceId;
    static constexpr const char* kTypeName = "IOCIOAPIProvider";

    // True when the two OpenColorIO colour spaces are equivalent.
    virtual bool ColorSpacesMatch(const zel::ColorSpace& a, const zel::ColorSpace& b) = 0;
    // Converts width x height pixels; source and destination may be the same memory. Returns 0 or
    // a negative code.
    virtual int ConvertColorSpace(const void* source, int sourceRowBytes, const zel::PixelFormat& sourceFormat,
                                  const zel::ColorSpace& sourceColorSpace, void* destination, int destinationRowBytes,
                                  const zel::PixelFormat& destinationFormat,
                                  const zel::ColorSpace& destinationColorSpace, int width, int height,
                                  const zel::ColorManagementSettings& settings) = 0;

protected:
    ~IOCIOAPIProvider() = default;
};

// Empty when the wrapper module is not loaded or no configuration can be read.
zel::InterfaceRef<IOCIOAPIProvider> CreateOCIOAPIProvider();

// ---------------------------------------------------------------------------------------------
// Between the provider library and the OpenColorIO wrapper module. The module (the only code that
// links OpenColorIO) registers its backend while it is loaded; without one there is no provider.
namespace ocioprovider {

constexpr int kOCIOErrorBadArgument = -1;        // null pointer, bad size or row bytes, unsafe overlap
constexpr int kOCIOErrorUnsupportedFormat = -2;  // a pixel format the provider does not convert
constexpr int kOCIOErrorNoTransform = -3;        // no configuration or no such colour space

class IOCIOBackend {
public:
    virtual ~IOCIOBackend() = default;
    // True when the default configuration ($OCIO, else the shipped one) can be read.
    virtual bool HasConfiguration() = 0;
    virtual bool ColorSpacesMatch(const zel::ColorSpace& a, const zel::ColorSpace& b) = 0;
    virtual int ConvertColorSpace(const void* source, int sourceRowBytes, const zel::PixelFormat& sourceFormat,
                                  const zel::ColorSpace& sourceColorSpace, void* destination, int destinationRowBytes,
                                  const zel::PixelFormat& destinationFormat,
                                  const zel::ColorSpace& destinationColorSpace, int width, int height,
                                  const zel::ColorManagementSettings& settings) = 0;
};

// Called by the wrapper module when it is loaded and unloaded.
void RegisterOCIOBackend(std::shared_ptr<IOCIOBackend> backend);
void UnregisterOCIOBackend(const IOCIOBackend* backend);

// The wrapper module's file name as the build names it; it lies in the package's private folder
// beside the library that loads it.
const char* OCIOWrapperModuleFileName();

}  // namespace ocioprovider

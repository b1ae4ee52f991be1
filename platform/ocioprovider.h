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
                                  const zel::ColorSpace& sourceColorSpace, void* destination,
                                  int destinationRowBytes, const zel::PixelFormat& destinationFormat,
                                  const zel::ColorSpace& destinationColorSpace, int width, int height,
                                  const zel::ColorManagementSettings& settings) = 0;

protected:
    ~IOCIOAPIProvider() = default;
};

// Empty when the wrapper module is not loaded or no configuration can be read.
zel::InterfaceRef<IOCIOAPIProvider> CreateOCIOAPIProvider();

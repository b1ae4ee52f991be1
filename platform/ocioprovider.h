// SPDX-License-Identifier: BSD-3-Clause
// OpenColorIO provider library: OpenColorIO colour spaces, through the wrapper module.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mediaframework.h"

namespace ocioprovider {

constexpr int kOCIOErrorBadArgument = -1;        // null pointer, bad size or row bytes, unsafe overlap
constexpr int kOCIOErrorUnsupportedFormat = -2;  // a pixel format the provider does not convert
constexpr int kOCIOErrorNoTransform = -3;        // no configuration or no such colour space
constexpr int kOCIOErrorNoInterchange = -4;      // neither cie_xyz_d65_interchange nor aces_interchange
constexpr int kOCIOErrorNoDisplayView = -5;      // no such display, or no such view of it

class IOCIOBackendProcessor;

}  // namespace ocioprovider

// What an OpenColorIO processor converts between. Each end is an OpenColorIO colour space, or the
// CIE XYZ (D65) interchange of the other end's configuration: its cie_xyz_d65_interchange role, else
// its aces_interchange role followed by OpenColorIO's built-in ACES AP0 to CIE XYZ D65 (Bradford)
// transform. With a display and a view, the source is first rendered for that display and view,
// which ends in the display's colour space; the destination then follows from there.
struct OCIOProcessorRequest {
    zel::ColorSpace source;
    zel::ColorSpace destination;
    bool sourceIsInterchange = false;       // the destination configuration's XYZ D65
    bool destinationIsInterchange = false;  // the source configuration's XYZ D65
    std::string display;
    std::string view;
};

// A processor built once, for a converter to keep; copies share it. It belongs to the backend of
// the wrapper module that built it: once that module is unloaded (or another backend registered),
// every call fails cleanly with kOCIOErrorNoTransform instead of calling into unmapped code.
class OCIOProcessor {
public:
    // No processor: every call answers kOCIOErrorNoTransform.
    OCIOProcessor() = default;
    // Made by the provider library around a backend's processor.
    OCIOProcessor(std::uint64_t generation, const ocioprovider::IOCIOBackendProcessor* processor);

    // 0 when the processor was built, else why not (a negative ocioprovider code).
    int status() const { return status_; }
    // As IOCIOAPIProvider::ConvertColorSpace with this processor's colour spaces: the arguments are
    // checked first, then a processor that could not be built answers its status. One whose
    // backend is gone answers kOCIOErrorBadArgument or kOCIOErrorNoTransform.
    int Convert(const void* source, int sourceRowBytes, const zel::PixelFormat& sourceFormat, void* destination,
                int destinationRowBytes, const zel::PixelFormat& destinationFormat, int width, int height) const;
    // Float B G R A pixels in place, rows rowBytes apart; alpha is left as it is. Working frames go
    // through here with no copy of ours around OpenColorIO's own.
    int ApplyToBGRA(float* pixels, int width, int height, std::ptrdiff_t rowBytes) const;

private:
    // The processor while its backend is the registered one, else null.
    const ocioprovider::IOCIOBackendProcessor* Live() const;

    std::uint64_t generation_ = 0;
    const ocioprovider::IOCIOBackendProcessor* processor_ = nullptr;
    int status_ = ocioprovider::kOCIOErrorNoTransform;
};

// The names a configuration offers: its colour spaces (names, not aliases, in its order) and its
// displays with their views.
struct OCIOConfigurationNames {
    struct Display {
        std::string name;
        std::vector<std::string> views;
    };
    std::string path;  // the file they come from
    std::vector<std::string> colorSpaces;
    std::vector<Display> displays;
};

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
    // The processor for request, built now; its status says whether it could be.
    virtual OCIOProcessor CreateProcessor(const OCIOProcessorRequest& request) = 0;
    // The names of a configuration ("" for the default one). 0 or a negative code.
    virtual int ListNames(const std::string& configuration, OCIOConfigurationNames& names) = 0;
    // The colour space a display's view ends in. 0, kOCIOErrorNoDisplayView when the configuration
    // has no such display or no such view of it, or another negative code.
    virtual int DisplayViewColorSpace(const std::string& configuration, const std::string& display,
                                      const std::string& view, std::string& colorSpace) = 0;

protected:
    ~IOCIOAPIProvider() = default;
};

// Empty when the wrapper module is not loaded or no configuration can be read.
zel::InterfaceRef<IOCIOAPIProvider> CreateOCIOAPIProvider();

// ---------------------------------------------------------------------------------------------
// Between the provider library and the OpenColorIO wrapper module. The module (the only code that
// links OpenColorIO) registers its backend while it is loaded; without one there is no provider.
namespace ocioprovider {

// A processor as the wrapper module builds it; it lives as long as the backend that built it. One
// that could not be built checks the arguments as the others do and then answers its status.
class IOCIOBackendProcessor {
public:
    // 0, or why the processor could not be built.
    virtual int Status() const = 0;
    virtual int Convert(const void* source, int sourceRowBytes, const zel::PixelFormat& sourceFormat, void* destination,
                        int destinationRowBytes, const zel::PixelFormat& destinationFormat, int width,
                        int height) const = 0;
    virtual int ApplyToBGRA(float* pixels, int width, int height, std::ptrdiff_t rowBytes) const = 0;

protected:
    ~IOCIOBackendProcessor() = default;
};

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
    // The processor for request, kept by the backend for as long as it lives (never null).
    virtual const IOCIOBackendProcessor* BuildProcessor(const OCIOProcessorRequest& request) = 0;
    virtual int ListNames(const std::string& configuration, OCIOConfigurationNames& names) = 0;
    virtual int DisplayViewColorSpace(const std::string& configuration, const std::string& display,
                                      const std::string& view, std::string& colorSpace) = 0;
};

// Called by the wrapper module when it is loaded and unloaded.
void RegisterOCIOBackend(std::shared_ptr<IOCIOBackend> backend);
void UnregisterOCIOBackend(const IOCIOBackend* backend);

// The wrapper module's file name as the build names it; it lies in the package's private folder
// beside the library that loads it.
const char* OCIOWrapperModuleFileName();

}  // namespace ocioprovider

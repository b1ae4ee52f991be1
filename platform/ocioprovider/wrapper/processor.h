// SPDX-License-Identifier: BSD-3-Clause
// The processors the wrapper module hands out: one OpenColorIO CPU processor, and the pixel
// layouts it is run on.
#pragma once

#include <OpenColorIO/OpenColorIO.h>

#include "ocioprovider.h"

namespace ociowrapper {

namespace OCIO = OCIO_NAMESPACE;

class BackendProcessor final : public ocioprovider::IOCIOBackendProcessor {
public:
    // A float processor (status 0), or none with the reason it could not be built.
    explicit BackendProcessor(OCIO::ConstCPUProcessorRcPtr processor) : processor_(std::move(processor)) {}
    explicit BackendProcessor(int status) : status_(status) {}
    ~BackendProcessor() = default;

    int Status() const override { return status_; }
    // Interleaved RGB with a fourth component (8-bit, 15u with white at 32768, or float; B G R A or
    // A R G B in memory), through a float scratch block; alpha travels unchanged.
    int Convert(const void* source, int sourceRowBytes, const zel::PixelFormat& sourceFormat, void* destination,
                int destinationRowBytes, const zel::PixelFormat& destinationFormat, int width,
                int height) const override;
    int ApplyToBGRA(float* pixels, int width, int height, std::ptrdiff_t rowBytes) const override;

private:
    OCIO::ConstCPUProcessorRcPtr processor_;
    int status_ = 0;
};

}  // namespace ociowrapper

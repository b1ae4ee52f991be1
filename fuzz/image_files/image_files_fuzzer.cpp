// SPDX-License-Identifier: BSD-3-Clause
// Arbitrary bytes into CSC::DecodeImageFile, whatever format their first bytes name (PNG through
// the codec, OpenEXR, TIFF, DPX and JPEG through the OpenImageIO wrapper module, and each format's
// colour metadata mapped to a colour space), then the frame encoded again with its tags into PNG
// and OpenEXR: a frame or a code with a message, never a crash, a hang, an access outside the input
// or a leak. A run that cannot load the module stops at once: it would fuzz nothing of OpenImageIO.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "CSC/ImageFiles.h"

namespace {

// Large headers would spend the fuzzer's time clearing memory, not parsing; the bound has its tests.
constexpr std::uint64_t kFuzzPixelBound = std::uint64_t(1) << 20;

void Encode(const zel::InterfaceRef<zel::IVideoFrame>& frame, const char* name, CSC::ImageSampleDepth depth) {
    CSC::ImageWriteOptions options;
    options.depth = depth;
    options.contentLightLevel = CSC::ContentLightLevel(frame);
    options.masteringDisplay = CSC::MasteringDisplayFor(frame->GetColorSpace());
    std::shared_ptr<zel::RecycledMemory> bytes;
    std::string error;
    const int result = CSC::EncodeImageFile(name, frame, options, bytes, error);
    if ((result == 0) != (bytes != nullptr) || (result != 0 && error.empty())) std::abort();
    if (result == CSC::kImageFileFormatModuleMissing) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::shared_ptr<zel::RecycledMemory> input = zel::RecycledMemory::Create(0);
    if (!input) return 0;
    // The caller's buffer itself, not a copy into a larger block: a read past its end is caught.
    input->AttachToExternalBuffer(nullptr, const_cast<std::uint8_t*>(data), size);
    CSC::ImageReadOptions options;
    options.maxPixels = kFuzzPixelBound;
    zel::InterfaceRef<zel::IVideoFrame> frame;
    CSC::ImageFileInfo info;
    std::string error;
    const int result = CSC::DecodeImageFile(input, "input", options, frame, info, error);
    if (result == CSC::kImageFileFormatModuleMissing) std::abort();
    if (result != 0) {
        if (error.find("input") == std::string::npos || !frame.empty()) std::abort();
        return 0;
    }
    const zel::Rect bounds = frame->GetBounds();
    if (bounds.width != info.width || bounds.height != info.height ||
        std::uint64_t(bounds.width) * std::uint64_t(bounds.height) > kFuzzPixelBound || frame->GetColorSpace().empty())
        std::abort();
    Encode(frame, "again.png", CSC::ImageSampleDepth::k16);
    Encode(frame, "again.exr", CSC::ImageSampleDepth::k16Float);
    return 0;
}

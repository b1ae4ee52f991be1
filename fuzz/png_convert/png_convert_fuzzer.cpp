// SPDX-License-Identifier: BSD-3-Clause
// A PNG file from anywhere decoded, converted from the colour space it brings (its embedded profile,
// or its cICP codes) into another, and encoded again, as `csc convert` does it: the first byte
// picks the destination and the decode options, the rest is the file (its chunk checksums mended
// too). The pixel bound is 16 times the PNG target's, so frames of 16 M pixels (1-bit files of a
// few kilobytes reach them) go through every step. Every input must answer without a crash, and
// whatever is encoded must decode again to a frame of its size.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "CSC/CSC.h"
#include "VF/PNG.h"
#include "VF/VideoFrameManipulators.h"
#include "krow.h"
#include "png_checksums.h"

namespace {

constexpr std::uint64_t kFuzzPixelBound = std::uint64_t(1) << 24;
const std::uint64_t kProcessBound = (VF::SetMaxDecodedPNGPixels(kFuzzPixelBound), kFuzzPixelBound);

const zel::ColorSpace& Destination(std::uint8_t choice) {
    static const zel::ColorSpace spaces[] = {
        zel::ZELColorSpaceFromSDKPredefinedColorSpace("BT.2100 PQ RGB Full"),
        *KROW::KROProfileToColorSpace(KROW::GetSRGBKroProfile()),
        zel::ZELColorSpaceFromSDKPredefinedColorSpace("BT.709 RGB Full"),
        zel::ZELColorSpaceFromSDKPredefinedColorSpace("Sony S-Log3/S-Gamut3"),
    };
    return spaces[choice % 4];
}

void DecodeConvertEncode(std::uint8_t choice, const std::uint8_t* data, std::size_t size) {
    std::shared_ptr<zel::RecycledMemory> input = zel::RecycledMemory::Create(0);
    if (!input) return;
    input->AttachToExternalBuffer(nullptr, const_cast<std::uint8_t*>(data), size);
    VF::PNGDecodeOptions decoding;
    decoding.samples = (choice & 4) ? VF::PNGDecodedSamples::kFileDepth : VF::PNGDecodedSamples::k8Bit;
    decoding.colorSpaceChunks = (choice & 8) != 0;
    decoding.maxPixels = kProcessBound;
    zel::InterfaceRef<zel::IVideoFrame> source;
    try {
        source = VF::DecompressPNG(input, decoding);
    } catch (const VF::PNGException&) {
        return;  // chunks before the image data that cannot be read
    }
    if (source.empty()) return;

    const zel::Rect bounds = source->GetBounds();
    const zel::ColorSpace& to = (choice & 16) ? source->GetColorSpace() : Destination(choice);
    zel::InterfaceRef<zel::IVideoFrame> destination;
    if (VF::CreateVideoFrame(destination, source->GetPixelType(), bounds.width, bounds.height,
                             source->GetPixelAspectRatio(), to, false, false) != 0)
        return;
    const int copied = VF::VideoFrameManipulators::CopyFrame(source, destination, zel::kRenderQuality_High,
                                                             zel::ColorManagementSettings());
    if (copied != 0) return;
    const zel::Rect converted = destination->GetBounds();
    if (converted.width != bounds.width || converted.height != bounds.height) std::abort();

    VF::PNGEncodeOptions encoding;
    encoding.compression = VF::PNGCompression::kFast;
    encoding.parallelDeflate = (choice & 32) != 0;
    const std::shared_ptr<zel::RecycledMemory> png = VF::CompressPNG(destination, encoding);
    if (!png) return;
    zel::InterfaceRef<zel::IVideoFrame> again;
    try {
        again = VF::DecompressPNG(png, decoding);
    } catch (const VF::PNGException&) {
        std::abort();  // our own file must read
    }
    if (again.empty() || again->GetBounds().width != bounds.width || again->GetBounds().height != bounds.height)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    DecodeConvertEncode(data[0], data + 1, size - 1);
    const std::vector<std::uint8_t> mended = WithChecksumsMended(data + 1, size - 1);
    DecodeConvertEncode(data[0], mended.data(), mended.size());
    return 0;
}

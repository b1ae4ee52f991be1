// SPDX-License-Identifier: BSD-3-Clause
// Writes the seed corpus of the image_files fuzz target into the folder given: a small picture in
// each format the library reads, each with the colour metadata of its kind.
#include <cstdio>
#include <fstream>
#include <string>

#include "CSC/CSC.h"
#include "CSC/ImageFiles.h"
#include "framelibrary.h"
#include "support/png_test_files.h"

namespace {

// Each table row takes one path: a small float frame tagged with the row's colour space is built,
// encoded in memory at the row's depth, then written to the folder under the row's name. The first
// encoding that fails prints its error and ends the run with code 1, leaving the files already
// written in place.
zel::ColorSpace Named(const char* name) {
    return CSC::ZELColorSpaceFromColorSpaceString(zel::string::UTF8to16(std::string(name)), false);
}

// Gives an empty reference when the frame cannot be created.
zel::InterfaceRef<zel::IVideoFrame> Picture(const zel::ColorSpace& colorSpace) {
    zel::InterfaceRef<zel::IVideoFrame> frame;
    if (VF::CreateVideoFrame(frame, zel::kPixelFormat_BGRA_4444_32f, 6, 4, {1, 1}, colorSpace, false, false) != 0)
        return {};
    auto* pixels = static_cast<float*>(frame.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress());
    // Rows are stepped by the frame's own stride, counted in 4-byte floats, since a row may take
    // more than its 24 floats of pixels.
    const int rowFloats = frame.Query<zel::IVideoFrame2DPixelMemoryAccess>()->GetRowBytes() / 4;
    // Values run from 0 to 1 in sixths, alpha included: x=3, y=1, c=1 sums to 6 and gives 1.0,
    // while x=5, y=3, c=3 sums to 14 and wraps to 0.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            for (int c = 0; c < 4; ++c) pixels[y * rowFloats + 4 * x + c] = float((x + 2 * y + c) % 7) / 6.0f;
    return frame;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const pngtest::Bytes profile = pngtest::LinearSRGBProfile();
    const zel::ColorSpace icc = zel::ColorSpace::ICC(profile.data(), profile.size(), "linear sRGB");
    const struct Seed {
        const char* name;
        zel::ColorSpace colorSpace;
        CSC::ImageSampleDepth depth;
    } seeds[] = {
        {"pq16.png", Named("BT.2100 PQ RGB Full"), CSC::ImageSampleDepth::k16},
        {"icc8.png", icc, CSC::ImageSampleDepth::k8},
        {"linear_half.exr", Named("BT.2020 Linear RGB Full"), CSC::ImageSampleDepth::k16Float},
        {"hlg_float.exr", Named("BT.2100 HLG RGB Full"), CSC::ImageSampleDepth::k32Float},
        {"icc16.tif", icc, CSC::ImageSampleDepth::k16},
        {"bt709_float.tif", Named("BT.709 RGB Full"), CSC::ImageSampleDepth::k32Float},
        {"bt2020.dpx", Named("BT.2020 RGB Full"), CSC::ImageSampleDepth::k10},
        {"icc.jpg", icc, CSC::ImageSampleDepth::k8},
    };
    int written = 0;
    for (const Seed& seed : seeds) {
        std::shared_ptr<zel::RecycledMemory> bytes;
        std::string error;
        CSC::ImageWriteOptions options;
        options.depth = seed.depth;
        if (CSC::EncodeImageFile(seed.name, Picture(seed.colorSpace), options, bytes, error) != 0) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        // The temporary stream closes at the end of the statement, so the file is flushed before
        // it is counted.
        std::ofstream(std::string(argv[1]) + "/" + seed.name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
        ++written;
    }
    std::printf("wrote %d files to %s\n", written, argv[1]);
    return 0;
}

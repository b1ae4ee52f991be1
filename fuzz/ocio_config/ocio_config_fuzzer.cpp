// SPDX-License-Identifier: BSD-3-Clause
// OpenColorIO configuration text from anywhere, through the provider as a host reaches it: the
// configuration is named by a colour space, its names are listed, and processors between its colour
// spaces (and for its first display and view) are built and run on a few pixels. The text sits in a
// scratch folder whose "luts" folder holds LUT files of several kinds, a FIFO and a link to
// /dev/zero, so a search path of "luts" reaches them. Every input must answer (a conversion, or a
// code) promptly: no crash, no hang, no unbounded memory.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "ocioprovider.h"

namespace {

// The files the configurations may name, beside them in luts/.
const struct {
    const char* name;
    const char* text;
} kLUTs[] = {
    {"half.spi1d", "Version 1\nFrom 0.0 1.0\nLength 2\nComponents 1\n{\n0.0\n0.5\n}\n"},
    {"identity.cube", "LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n"},
    {"curve.cube", "LUT_1D_SIZE 3\n0 0 0\n0.25 0.25 0.25\n1 1 1\n"},
    {"identity.spi3d",
     "SPILUT 1.0\n3 3\n2 2 2\n0 0 0 0 0 0\n1 0 0 1 0 0\n0 1 0 0 1 0\n1 1 0 1 1 0\n"
     "0 0 1 0 0 1\n1 0 1 1 0 1\n0 1 1 0 1 1\n1 1 1 1 1 1\n"},
    {"scale.clf",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ProcessList id=\"s\" compCLFversion=\"3\">\n"
     "<Matrix inBitDepth=\"32f\" outBitDepth=\"32f\"><Array dim=\"3 3\">0.5 0 0 0 0.5 0 0 0 0.5</Array></Matrix>\n"
     "</ProcessList>\n"},
};

struct Scratch {
    std::string folder;
    bool ok = false;

    Scratch() {
        char pattern[] = "/tmp/csc_ocio_fuzz_XXXXXX";
        if (!mkdtemp(pattern)) return;
        folder = pattern;
        const std::string luts = folder + "/luts";
        if (mkdir(luts.c_str(), 0700) != 0) return;
        for (const auto& lut : kLUTs) std::ofstream(luts + "/" + lut.name, std::ios::binary) << lut.text;
        ok = mkfifo((luts + "/fifo.spi1d").c_str(), 0600) == 0 &&
             symlink("/dev/zero", (luts + "/zero.spi1d").c_str()) == 0;
    }
    ~Scratch() {
        for (const auto& lut : kLUTs) std::remove((folder + "/luts/" + lut.name).c_str());
        for (const char* name : {"/luts/fifo.spi1d", "/luts/zero.spi1d"}) std::remove((folder + name).c_str());
        rmdir((folder + "/luts").c_str());
        rmdir(folder.c_str());
    }
};

// The wrapper module, loaded as libcsc loads it. The backend keeps every configuration and
// processor it built for as long as it lives; the module is loaded afresh every so many inputs so
// that those of the inputs before do not pile up.
class Module {
public:
    void* Loaded() {
        if (handle_ && ++uses_ % kInputsPerLoad == 0) {
            dlclose(handle_);
            handle_ = nullptr;
        }
        if (!handle_) handle_ = dlopen(CSC_OCIO_WRAPPER_PATH, RTLD_NOW | RTLD_LOCAL);
        return handle_;
    }

private:
    static constexpr unsigned kInputsPerLoad = 64;
    void* handle_ = nullptr;
    unsigned uses_ = 0;
};

constexpr std::size_t kMostColorSpaces = 6;

void Exercise(IOCIOAPIProvider& provider, const std::string& path) {
    OCIOConfigurationNames names;
    if (provider.ListNames(path, names) != 0) return;
    std::vector<zel::ColorSpace> spaces;
    for (const std::string& name : names.colorSpaces) {
        if (spaces.size() == kMostColorSpaces) break;
        spaces.push_back(zel::ColorSpace::OCIO(path, name));
    }
    const zel::ColorManagementSettings settings;
    for (const zel::ColorSpace& from : spaces) {
        for (const zel::ColorSpace& to : spaces) {
            float pixels[4][4] = {{0.0f, 0.0f, 0.0f, 1.0f},
                                  {0.18f, 0.5f, 0.9f, 0.5f},
                                  {1.0f, 1.0f, 1.0f, 0.0f},
                                  {-0.5f, 4.0f, 1e6f, 1.0f}};
            provider.ConvertColorSpace(pixels, 64, zel::kPixelFormat_BGRA_4444_32f, from, pixels, 64,
                                       zel::kPixelFormat_BGRA_4444_32f, to, 4, 1, settings);
            std::uint8_t bytes[4][4] = {{0, 64, 128, 255}, {255, 255, 255, 255}};
            provider.ConvertColorSpace(bytes, 8, zel::kPixelFormat_ARGB_4444_8u, from, bytes, 8,
                                       zel::kPixelFormat_BGRA_4444_8u, to, 2, 2, settings);
            provider.ColorSpacesMatch(from, to);
        }
    }
    if (!spaces.empty() && !names.displays.empty() && !names.displays[0].views.empty()) {
        OCIOProcessorRequest request;
        request.source = spaces[0];
        request.destination = spaces.back();
        request.display = names.displays[0].name;
        request.view = names.displays[0].views[0];
        const OCIOProcessor processor = provider.CreateProcessor(request);
        float pixels[2][4] = {{0.18f, 0.18f, 0.18f, 1.0f}, {2.0f, 1.0f, 0.5f, 1.0f}};
        processor.ApplyToBGRA(&pixels[0][0], 2, 1, 32);
        std::string viewSpace;
        provider.DisplayViewColorSpace(path, request.display, request.view, viewSpace);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Scratch scratch;
    static Module module;
    // The default configuration must be there for a provider to be had at all.
    static const int kDefault = setenv("OCIO", CSC_OCIO_CONFIG_PATH, 1);
    (void)kDefault;
    static unsigned counter = 0;
    if (!scratch.ok || !module.Loaded()) return 0;
    // A path of its own for each input: the backend keeps a configuration by its path.
    const std::string path = scratch.folder + "/config" + std::to_string(counter++) + ".ocio";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    {
        zel::InterfaceRef<IOCIOAPIProvider> provider = CreateOCIOAPIProvider();
        if (provider) Exercise(*provider, path);
    }
    std::remove(path.c_str());
    return 0;
}

// SPDX-License-Identifier: BSD-3-Clause
// The OpenColorIO wrapper module: the only code that links OpenColorIO. While it is loaded it
// registers a backend with the provider library.
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <OpenColorIO/OpenColorIO.h>

#include "configuration.h"
#include "processor.h"
#include "transforms.h"
#include "ocioprovider.h"

namespace OCIO = OCIO_NAMESPACE;

namespace {

// ---------------------------------------------------------------------------------------------
std::string ModuleDirectory() {
    // dladdr finds the loaded object that contains this function's own address, so the result is
    // the folder of this module and not that of the host executable.
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&ModuleDirectory), &info) || !info.dli_fname) return {};
    std::string path = info.dli_fname;
    const std::size_t slash = path.rfind('/');
    // "/opt/lib/m.so" gives "/opt/lib"; a name without a slash gives the current directory.
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Answers requests from two caches, configurations by path and processors by request, both filled
// on demand. Entries are never erased, so the raw processor pointers handed out stay valid as long
// as the backend does. mutex_ is taken for cache access and while a configuration is read, but not
// while OpenColorIO builds a processor.
class Backend final : public ocioprovider::IOCIOBackend {
public:
    // Really reads and validates the default configuration the first time; once that succeeds,
    // later calls are answered from the cache.
    bool HasConfiguration() override { return LoadConfig(DefaultConfigPath()) != nullptr; }

    bool ColorSpacesMatch(const zel::ColorSpace& a, const zel::ColorSpace& b) override {
        if (!a.IsOCIO() || !b.IsOCIO()) return false;
        const std::string pathA = ConfigPath(a), pathB = ConfigPath(b);
        OCIO::ConstConfigRcPtr configA = LoadConfig(pathA), configB = LoadConfig(pathB);
        // Anything that prevents a comparison counts as "no match", so a caller converts rather
        // than wrongly skipping the conversion.
        if (!configA || !configB || !NamedFilesStillSafe(*configA) || !NamedFilesStillSafe(*configB)) return false;
        try {
            OCIO::ConstColorSpaceRcPtr spaceA = configA->getColorSpace(NameOf(a).c_str());
            OCIO::ConstColorSpaceRcPtr spaceB = configB->getColorSpace(NameOf(b).c_str());
            if (!spaceA || !spaceB) return false;
            // Compares the names of the spaces found, not the names asked for, since getColorSpace
            // also accepts roles and aliases: two different requests can lead to the same space.
            if (pathA == pathB && std::strcmp(spaceA->getName(), spaceB->getName()) == 0) return true;
            // Within one configuration the two spaces are connected directly; across two,
            // OpenColorIO has to go through the interchange spaces both configurations define.
            OCIO::ConstProcessorRcPtr processor =
                pathA == pathB
                    ? configA->getProcessor(spaceA, spaceB)
                    : OCIO::Config::GetProcessorFromConfigs(configA, spaceA->getName(), configB, spaceB->getName());
            // A transform and its inverse (through the interchange space) only cancel once combined.
            return processor && processor->getOptimizedProcessor(OCIO::OPTIMIZATION_DEFAULT)->isNoOp();
        } catch (const std::exception&) {
            return false;
        }
    }

    int ConvertColorSpace(const void* source, int sourceRowBytes, const zel::PixelFormat& sourceFormat,
                          const zel::ColorSpace& sourceColorSpace, void* destination, int destinationRowBytes,
                          const zel::PixelFormat& destinationFormat, const zel::ColorSpace& destinationColorSpace,
                          int width, int height, const zel::ColorManagementSettings&) override {
        // Both interchange flags, the display and the view keep their defaults, so this is a plain
        // conversion between two colour spaces. It shares the processor cache with
        // CreateProcessor, so repeated calls build only once.
        OCIOProcessorRequest request;
        request.source = sourceColorSpace;
        request.destination = destinationColorSpace;
        // BuildProcessor never returns null: a failed build yields a processor that carries the
        // error status, so no check is needed before the call.
        return BuildProcessor(request)->Convert(source, sourceRowBytes, sourceFormat, destination, destinationRowBytes,
                                                destinationFormat, width, height);
    }

    const ocioprovider::IOCIOBackendProcessor* BuildProcessor(const OCIOProcessorRequest& request) override {
        // An interchange end has no colour space of its own, so it borrows the other end's and
        // thereby its configuration. With sourceIsInterchange set, both references are
        // request.destination and pathFrom equals pathTo.
        const zel::ColorSpace& sourceSpace = request.sourceIsInterchange ? request.destination : request.source;
        const zel::ColorSpace& destinationSpace =
            request.destinationIsInterchange ? request.source : request.destination;
        // With both ends interchange there is no colour space left to take a configuration from,
        // so the request is refused.
        if (!sourceSpace.IsOCIO() || !destinationSpace.IsOCIO() ||
            (request.sourceIsInterchange && request.destinationIsInterchange))
            return Failed(ocioprovider::kOCIOErrorNoTransform);
        const std::string pathFrom = ConfigPath(sourceSpace), pathTo = ConfigPath(destinationSpace);
        const std::string nameFrom = request.sourceIsInterchange ? std::string() : NameOf(request.source);
        const std::string nameTo = request.destinationIsInterchange ? std::string() : NameOf(request.destination);
        // The key joins seven parts with NUL characters, so that "ab" with "c" and "a" with "bc"
        // stay distinct. The ends part, such as "xc" for an interchange source and a colour space
        // destination, separates an interchange end from a colour space whose name is empty.
        std::string key = pathFrom;
        const std::string ends =
            std::string(request.sourceIsInterchange ? "x" : "c") + (request.destinationIsInterchange ? "x" : "c");
        for (const std::string* part : {&nameFrom, &pathTo, &nameTo, &ends, &request.display, &request.view})
            key.append(1, '\0').append(*part);
        {
            // The lock covers the lookup only. It must be released before LoadConfig, which locks
            // the same non-recursive mutex and would otherwise deadlock.
            std::lock_guard<std::mutex> lock(mutex_);
            auto found = processors_.find(key);
            if (found != processors_.end()) return found->second.get();
        }
        OCIO::ConstConfigRcPtr configFrom = LoadConfig(pathFrom), configTo = LoadConfig(pathTo);
        // Failures are not stored under the key, so the same request is tried afresh next time,
        // for example after a missing file has been put in place.
        if (!configFrom || !configTo || !NamedFilesStillSafe(*configFrom) || !NamedFilesStillSafe(*configTo))
            return Failed(ocioprovider::kOCIOErrorNoTransform);
        // Handed to the builder below and read back when it returns no processor, so that a
        // missing interchange space or display view can be told apart from other failures.
        int status = ocioprovider::kOCIOErrorNoTransform;
        OCIO::ConstCPUProcessorRcPtr cpu;
        try {
            const ociowrapper::RequestEnd from{configFrom, nameFrom, request.sourceIsInterchange};
            const ociowrapper::RequestEnd to{configTo, nameTo, request.destinationIsInterchange};
            OCIO::ConstProcessorRcPtr processor =
                ociowrapper::BuildProcessor(from, to, pathFrom == pathTo, request.display, request.view, status);
            if (!processor) return Failed(status);
            // The processor works on 32-bit float at both ends, with only the optimizations
            // OpenColorIO classes as lossless.
            cpu = processor->getOptimizedCPUProcessor(OCIO::BIT_DEPTH_F32, OCIO::BIT_DEPTH_F32,
                                                      OCIO::OPTIMIZATION_LOSSLESS);
        } catch (const std::exception&) {
            return Failed(ocioprovider::kOCIOErrorNoTransform);
        }
        auto built = std::make_unique<ociowrapper::BackendProcessor>(cpu);
        // Two threads may have built the same request meanwhile. emplace keeps the entry that came
        // first and drops the later one, so both callers receive the same pointer.
        std::lock_guard<std::mutex> lock(mutex_);
        return processors_.emplace(key, std::move(built)).first->second.get();
    }

    int ListNames(const std::string& configuration, OCIOConfigurationNames& names) override {
        const std::string path = configuration.empty() ? DefaultConfigPath() : configuration;
        OCIO::ConstConfigRcPtr config = LoadConfig(path);
        if (!config) return ocioprovider::kOCIOErrorNoTransform;
        try {
            // Filled locally and moved out at the end, so an exception halfway leaves the caller's
            // names untouched.
            OCIOConfigurationNames listed;
            listed.path = path;
            // Inactive colour spaces are counted and listed too; the count and the index lookup
            // must use the same filters to agree.
            const int spaces = config->getNumColorSpaces(OCIO::SEARCH_REFERENCE_SPACE_ALL, OCIO::COLORSPACE_ALL);
            for (int i = 0; i < spaces; ++i)
                listed.colorSpaces.push_back(
                    config->getColorSpaceNameByIndex(OCIO::SEARCH_REFERENCE_SPACE_ALL, OCIO::COLORSPACE_ALL, i));
            for (int d = 0; d < config->getNumDisplays(); ++d) {
                OCIOConfigurationNames::Display display{config->getDisplay(d), {}};
                for (int v = 0; v < config->getNumViews(display.name.c_str()); ++v)
                    display.views.push_back(config->getView(display.name.c_str(), v));
                listed.displays.push_back(std::move(display));
            }
            names = std::move(listed);
        } catch (const std::exception&) {
            return ocioprovider::kOCIOErrorNoTransform;
        }
        return 0;
    }

    int DisplayViewColorSpace(const std::string& configuration, const std::string& display, const std::string& view,
                              std::string& colorSpace) override {
        OCIO::ConstConfigRcPtr config = LoadConfig(configuration.empty() ? DefaultConfigPath() : configuration);
        if (!config) return ocioprovider::kOCIOErrorNoTransform;
        try {
            // Checked first so that an unknown display or view gets its own error code instead of
            // the general one.
            if (!ociowrapper::HasDisplayView(*config, display, view)) return ocioprovider::kOCIOErrorNoDisplayView;
            colorSpace = ociowrapper::DisplayViewColorSpace(*config, display, view);
        } catch (const std::exception&) {
            return ocioprovider::kOCIOErrorNoTransform;
        }
        // A pair that exists but yields no colour space name is reported like a missing pair;
        // colorSpace has then already been overwritten with the empty string.
        return colorSpace.empty() ? ocioprovider::kOCIOErrorNoDisplayView : 0;
    }

private:
    static std::string DefaultConfigPath() {
        // Read on each call, so a changed OCIO variable takes effect at once, whereas the shipped
        // path is worked out only once. An empty variable counts as unset.
        const char* env = std::getenv("OCIO");
        if (env && *env) return env;
        static const std::string shipped = ShippedConfigPath();
        return shipped;
    }
    // Where the installed tree keeps the shipped configuration relative to this module, else where
    // the build tree does; the installed place when neither has it, so that a refusal names it.
    static std::string ShippedConfigPath() {
        const std::string directory = ModuleDirectory();
        // An empty path makes LoadConfig return null without a trace.
        if (directory.empty()) return {};
        const std::string installed = directory + "/" CSC_OCIO_CONFIG_FROM_MODULE "/" CSC_OCIO_DEFAULT_CONFIG;
        if (access(installed.c_str(), F_OK) == 0) return installed;
        const std::string built = directory + "/" CSC_OCIO_BUILD_CONFIG_FROM_MODULE "/" CSC_OCIO_DEFAULT_CONFIG;
        return access(built.c_str(), F_OK) == 0 ? built : installed;
    }
    // Resolving the default here means that a colour space without a configuration and one that
    // names the default path share the same cache entries.
    static std::string ConfigPath(const zel::ColorSpace& c) {
        return c.ocioConfiguration.empty() ? DefaultConfigPath() : c.ocioConfiguration;
    }
    static std::string NameOf(const zel::ColorSpace& c) {
        return c.ocioColorSpaceName.empty() ? c.identifier : c.ocioColorSpaceName;
    }

    // Configurations are read once per path; a path that cannot be used is tried again next time
    // (and traced the first time).
    OCIO::ConstConfigRcPtr LoadConfig(const std::string& path) {
        if (path.empty()) return nullptr;
        std::string whyNot;
        bool firstRefusal = false;
        {
            // Held while the file is read, so threads asking for the same path at once do not
            // parse it twice; other users of the caches wait meanwhile.
            std::lock_guard<std::mutex> lock(mutex_);
            auto found = configs_.find(path);
            if (found != configs_.end()) return found->second;
            OCIO::ConstConfigRcPtr config = ociowrapper::ReadConfiguration(path, whyNot);
            // Once stored, a configuration is not read again, so later edits to the file are not
            // seen by this backend.
            if (config) return configs_.emplace(path, config).first->second;
            // insert reports true only for a path not yet in the set, so repeated attempts stay
            // silent after the first.
            firstRefusal = refused_.insert(path).second;
        }
        // Tracing happens after the lock is released, so the trace output does not hold up other
        // threads.
        if (firstRefusal && zel::TraceEnabled(kTraceCategory, kTraceLevel, true))
            zel::Trace(kTraceLevel, kTraceCategory,
                       "OpenColorIO configuration \"" + path + "\" is not used: " + whyNot + "\r\n");
        return nullptr;
    }

    // The files were checked when the configuration was read; a processor reads them later, by
    // which time one may have been replaced by a FIFO or a device.
    static bool NamedFilesStillSafe(const OCIO::Config& config) {
        // Called before each comparison and each new build; a processor already in the cache is
        // returned without it.
        return ociowrapper::FindUnsafeNamedFile(config).empty();
    }

    // The processor that answers status for requests that cannot be built: one per code, as long
    // as the module.
    static const ocioprovider::IOCIOBackendProcessor* Failed(int status) {
        // Function-local statics are built once, even with several threads, and belong to no
        // request, so returning their addresses needs no lock and no cleanup.
        static const ociowrapper::BackendProcessor noTransform(ocioprovider::kOCIOErrorNoTransform);
        static const ociowrapper::BackendProcessor noInterchange(ocioprovider::kOCIOErrorNoInterchange);
        static const ociowrapper::BackendProcessor noDisplayView(ocioprovider::kOCIOErrorNoDisplayView);
        switch (status) {
            case ocioprovider::kOCIOErrorNoInterchange:
                return &noInterchange;
            case ocioprovider::kOCIOErrorNoDisplayView:
                return &noDisplayView;
            // Every other status, including one not listed here, is answered as
            // kOCIOErrorNoTransform.
            default:
                return &noTransform;
        }
    }

    static constexpr const char* kTraceCategory = "OCIOProvider";
    static constexpr int kTraceLevel = 2;

    // Guards the three containers below. The configurations and processors themselves are used
    // outside it.
    std::mutex mutex_;
    std::map<std::string, OCIO::ConstConfigRcPtr> configs_;
    std::set<std::string> refused_;
    // Every processor built, by request, for the life of the backend (converters keep them).
    std::map<std::string, std::unique_ptr<ociowrapper::BackendProcessor>> processors_;
};

// Ties the registration to the lifetime of one object. The destructor body runs before the backend
// member is released, so the registry gives up its reference first; a provider call in progress
// still holds its own. The pointer passed to UnregisterOCIOBackend ensures that only this backend
// is removed, not one registered later by someone else.
struct Registration {
    Registration() : backend(std::make_shared<Backend>()) { ocioprovider::RegisterOCIOBackend(backend); }
    ~Registration() { ocioprovider::UnregisterOCIOBackend(backend.get()); }
    std::shared_ptr<Backend> backend;
};

// Constructed when the module is loaded and destroyed when it is unloaded or the process exits;
// nothing has to call into the module to make it register.
const Registration gRegistration;

}  // namespace

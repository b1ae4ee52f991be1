// SPDX-License-Identifier: BSD-3-Clause
// Loads the OpenColorIO wrapper module from the package's private folder beside this library, once,
// when the library is loaded, and releases it when the library unloads. A module that cannot be loaded leaves the
// OpenColorIO provider unavailable and is not reported.
#include <dlfcn.h>
#include <limits.h>

#include <cstring>

#include "conversion/OCIOWrapperModuleLoader.h"
#include "ocioprovider.h"

namespace CSC {
namespace {

// The module path limit of the platform (260 characters on Windows); PATH_MAX covers any path
// the dynamic loader can open here.
constexpr std::size_t kMaxModulePath = PATH_MAX;

void* LoadWrapperModule() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&LoadWrapperModule), &info) || !info.dli_fname) return nullptr;
    return LoadOCIOWrapperModuleBeside(info.dli_fname);
}

class WrapperModule {
public:
    WrapperModule() : handle_(LoadWrapperModule()) {}
    ~WrapperModule() {
        if (handle_) dlclose(handle_);
    }
    WrapperModule(const WrapperModule&) = delete;
    WrapperModule& operator=(const WrapperModule&) = delete;

    bool loaded() const { return handle_ != nullptr; }

private:
    void* handle_;
};

const WrapperModule gWrapperModule;

}  // namespace

void* LoadOCIOWrapperModuleBeside(const char* libraryPath) {
    const char* slash = libraryPath ? std::strrchr(libraryPath, '/') : nullptr;
    const char* fileName = ocioprovider::OCIOWrapperModuleFileName();
    if (!slash || !fileName) return nullptr;
    constexpr char kFolder[] = CSC_PRIVATE_FOLDER "/";
    constexpr std::size_t kFolderLength = sizeof kFolder - 1;
    const std::size_t directoryLength = static_cast<std::size_t>(slash - libraryPath) + 1;
    const std::size_t nameLength = std::strlen(fileName);
    if (directoryLength + kFolderLength + nameLength >= kMaxModulePath) return nullptr;

    char path[kMaxModulePath];
    std::memcpy(path, libraryPath, directoryLength);
    std::memcpy(path + directoryLength, kFolder, kFolderLength);
    std::memcpy(path + directoryLength + kFolderLength, fileName, nameLength + 1);
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!handle) (void)dlerror();  // leave no error text behind for the host to trip over
    return handle;
}

bool IsOCIOWrapperModuleLoaded() { return gWrapperModule.loaded(); }

}  // namespace CSC

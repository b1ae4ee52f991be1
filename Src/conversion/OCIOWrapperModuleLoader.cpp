// SPDX-License-Identifier: BSD-3-Clause
// Loads the OpenColorIO wrapper module from the package's private folder beside this library, once,
// when the library is loaded, and releases it when the library unloads. A module that cannot be loaded leaves the
// OpenColorIO provider unavailable and is not reported.
#include <dlfcn.h>

#include "PrivateModules.h"
#include "conversion/OCIOWrapperModuleLoader.h"
#include "ocioprovider.h"

namespace CSC {
namespace {

void* LoadWrapperModule() { return LoadOCIOWrapperModuleBeside(LibraryPath().c_str()); }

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
    return OpenPrivateModule(PrivateModulePath(libraryPath, ocioprovider::OCIOWrapperModuleFileName()));
}

bool IsOCIOWrapperModuleLoaded() { return gWrapperModule.loaded(); }

}  // namespace CSC

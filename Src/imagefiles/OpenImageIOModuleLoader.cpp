// SPDX-License-Identifier: BSD-3-Clause
#include "imagefiles/OpenImageIOModuleLoader.h"

#include <dlfcn.h>

#include "PrivateModules.h"

namespace CSC::imagefiles {

LoadedOpenImageIOModule LoadOpenImageIOModuleBeside(const char* libraryPath) {
    LoadedOpenImageIOModule loaded;
    loaded.path = PrivateModulePath(libraryPath, CSC_OIIO_WRAPPER_FILE_NAME);
    loaded.handle = OpenPrivateModule(loaded.path, &loaded.failure);
    if (!loaded.handle) return loaded;
    const auto entry = reinterpret_cast<oiio::ModuleEntryPoint>(dlsym(loaded.handle, oiio::kModuleEntryPointName));
    if (entry) {
        loaded.module = entry();
        return loaded;
    }
    (void)dlerror();
    loaded.failure = loaded.path + " has no entry point " + oiio::kModuleEntryPointName +
                     " (a module built for another version of the library)";
    dlclose(loaded.handle);
    loaded.handle = nullptr;
    return loaded;
}

const LoadedOpenImageIOModule& OpenImageIOModule() {
    // Never closed: OpenImageIO keeps threads and state of its own that must not be unmapped under
    // them while the process runs, and it unloads with the process.
    static const LoadedOpenImageIOModule loaded = LoadOpenImageIOModuleBeside(LibraryPath().c_str());
    return loaded;
}

}  // namespace CSC::imagefiles

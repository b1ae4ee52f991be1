// SPDX-License-Identifier: BSD-3-Clause
#include "PrivateModules.h"

#include <dlfcn.h>
#include <limits.h>

#include <cstring>

namespace CSC {

namespace {

// The module path limit of the platform (260 characters on Windows); PATH_MAX covers any path
// the dynamic loader can open here.
constexpr std::size_t kMaxModulePath = PATH_MAX;

}  // namespace

std::string LibraryPath() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&LibraryPath), &info) || !info.dli_fname) return {};
    return info.dli_fname;
}

std::string PrivateModulePath(const char* libraryPath, const char* fileName) {
    const char* slash = libraryPath ? std::strrchr(libraryPath, '/') : nullptr;
    if (!slash || !fileName) return {};
    std::string path(libraryPath, static_cast<std::size_t>(slash - libraryPath) + 1);
    path += CSC_PRIVATE_FOLDER "/";
    path += fileName;
    return path.size() < kMaxModulePath ? path : std::string();
}

void* OpenPrivateModule(const std::string& path, std::string* failure) {
    if (path.empty()) {
        if (failure) *failure = "no path to it could be formed from the library's own";
        return nullptr;
    }
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();  // taken, so none is left for the host to trip over
        if (failure) *failure = reason ? reason : "the dynamic loader gave no reason";
    }
    return handle;
}

}  // namespace CSC

// SPDX-License-Identifier: BSD-3-Clause
// The OpenImageIO wrapper module, loaded from the package's private folder beside this library the
// first time a file of a format other than PNG is read or written, and kept for the life of the
// process.
#pragma once

#include <string>

#include "imagefiles/OpenImageIOModule.h"

namespace CSC::imagefiles {

struct LoadedOpenImageIOModule {
    void* handle = nullptr;
    oiio::IModule* module = nullptr;  // null when the module could not be had
    std::string path;                 // where it was looked for
    std::string failure;              // why it could not be had
};

// The module, loaded by the first call from any thread; every later call has the same answer.
const LoadedOpenImageIOModule& OpenImageIOModule();

// The load step itself: the module in the private folder within the folder of libraryPath (a file
// path), and its entry point.
LoadedOpenImageIOModule LoadOpenImageIOModuleBeside(const char* libraryPath);

}  // namespace CSC::imagefiles

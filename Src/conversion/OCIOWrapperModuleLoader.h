// SPDX-License-Identifier: BSD-3-Clause
// The OpenColorIO wrapper module, loaded at load time from the package's private folder beside
// this library (lib/csc/ beside lib/libcsc.so, in the build tree as installed).
#pragma once

namespace CSC {

// Whether the load-time step found and loaded the module; without it there is no OpenColorIO
// provider.
bool IsOCIOWrapperModuleLoaded();

// The load step itself: opens the module in the private folder within the folder of libraryPath (a
// file path). Null, and nothing reported, when the path has no folder, is too long or the module
// cannot be loaded.
void* LoadOCIOWrapperModuleBeside(const char* libraryPath);

}  // namespace CSC

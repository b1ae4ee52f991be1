// SPDX-License-Identifier: BSD-3-Clause
// The package's wrapper modules, in the private folder beside this library (lib/csc/ beside
// lib/libcsc.so, in the build tree as installed), opened by path.
#pragma once

#include <string>

namespace CSC {

// The file path of this library as the dynamic loader opened it; empty when it cannot be had.
std::string LibraryPath();

// The path of the module fileName in the private folder within the folder of libraryPath (a file
// path); empty when libraryPath or fileName is null, libraryPath has no folder, or the result is
// longer than a path the dynamic loader opens.
std::string PrivateModulePath(const char* libraryPath, const char* fileName);

// The module at path, opened with its symbols kept to itself; null when it cannot be, with the
// loader's reason in failure when one is given. No error text is left behind for the host.
void* OpenPrivateModule(const std::string& path, std::string* failure = nullptr);

}  // namespace CSC

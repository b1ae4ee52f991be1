// The OpenColorIO wrapper module, loaded from this library's own directory at load time.
#pragma once

namespace CSC {

// Whether the load-time step found and loaded the module; without it there is no OpenColorIO
// provider.
bool IsOCIOWrapperModuleLoaded();

}  // namespace CSC

// The result codes of the library: 0 for success, a negative code for each kind of failure. The
// entry points pass a converter's code through unchanged, so callers may see any of them.
#pragma once

namespace CSC {

constexpr int kResultSuccess = 0;
// General failure: everything the conversion front end refuses, and a converter that is not ready.
constexpr int kResultFailure = static_cast<int>(0x80000000u);
// An argument does not fit: null pointer, unsupported pixel format, unequal row bytes, a frame
// without memory access, frames or lists that do not match.
constexpr int kResultBadArgument = static_cast<int>(0xA00F000Eu);
// Operation not available: raw buffers for the engine-and-model converters, an OpenColorIO
// converter that is not ready.
constexpr int kResultNotAvailable = static_cast<int>(0xA00F000Cu);
// The OpenColorIO provider is missing or failed; a renderer copy failed or a frame cannot be made.
constexpr int kResultProviderFailed = static_cast<int>(0xA00F0001u);
// The renderer reported its code -16 (an operation it does not have).
constexpr int kResultRendererUnsupported = static_cast<int>(0xA00F0006u);

}  // namespace CSC

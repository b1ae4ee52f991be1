// SPDX-License-Identifier: BSD-3-Clause
// Keeps the optimized model-to-model conversion off while a measurement copies frames, so the
// copy runs the reference (generic) path.
//
// The switch is one process-wide debug entry, so overlapping measurements share one switch-off:
// the first saves the entry as it stands (also "never set") and writes "false", the last writes
// the saved value back (or removes the entry again). A value another caller writes while
// measurements run is kept: it replaces the saved value and is what the entry holds after the
// last one. Only writes that the debug database shows as a change can be seen, so another
// caller's "false" written meanwhile reads as our own.
#pragma once

namespace CSC {
namespace Scripting {

class OptimizedConversionPause {
public:
    OptimizedConversionPause();
    ~OptimizedConversionPause();
    OptimizedConversionPause(const OptimizedConversionPause&) = delete;
    OptimizedConversionPause& operator=(const OptimizedConversionPause&) = delete;
};

}  // namespace Scripting
}  // namespace CSC

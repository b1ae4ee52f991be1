// SPDX-License-Identifier: BSD-3-Clause
#include "scripting/OptimizedConversionPause.h"

#include <mutex>
#include <string>

#include "converters/ModelToModelColorSpaceConverter.h"

namespace CSC {
namespace Scripting {

namespace {

constexpr const char* kKey = ModelToModelColorSpaceConverter::kUseOptimizedPathEntry;
constexpr const char* kOff = "false";
// What GetEntry answers for an entry that was never set: no caller writes a NUL byte.
const std::string kAbsent(1, '\0');

struct PauseState {
    std::mutex mutex;
    int active = 0;     // measurements between their switch-off and their restore
    std::string saved;  // the value to restore after the last one (kAbsent: remove the entry)
};

PauseState& State() {
    static PauseState state;
    return state;
}

// Takes a value another caller wrote since the entry was last switched off as the one to
// restore, then switches it off (again). The caller holds the state's lock.
void TakeOverAndSwitchOff(PauseState& state, zel::DebugDatabase& entries) {
    const std::string current = entries.GetEntry(kKey, kAbsent);
    if (state.active == 0 || current != kOff) state.saved = current;
    if (current != kOff) entries.SetEntry(kKey, kOff);
}

}  // namespace

OptimizedConversionPause::OptimizedConversionPause() {
    PauseState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    TakeOverAndSwitchOff(state, zel::DebugDatabase::Instance());
    ++state.active;
}

OptimizedConversionPause::~OptimizedConversionPause() {
    PauseState& state = State();
    zel::DebugDatabase& entries = zel::DebugDatabase::Instance();
    std::lock_guard<std::mutex> lock(state.mutex);
    --state.active;
    if (state.active > 0) {
        TakeOverAndSwitchOff(state, entries);
        return;
    }
    const std::string current = entries.GetEntry(kKey, kAbsent);
    if (current != kOff) return;  // written meanwhile by another caller: theirs stands
    if (state.saved == kAbsent) {
        entries.RemoveEntry(kKey);
    } else if (state.saved != kOff) {
        entries.SetEntry(kKey, state.saved);
    }
}

}  // namespace Scripting
}  // namespace CSC

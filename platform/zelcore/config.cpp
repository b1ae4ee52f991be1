// SPDX-License-Identifier: BSD-3-Clause
#include "zelcore.h"

namespace zel {
namespace config {
namespace {

// Holds one process-wide name behind a mutex: readers get their own copy, and a writer swaps in a
// new one.
struct ClientNameState {
    std::mutex mutex;
    UTF16String name = u"Colour Space Converter";
};

ClientNameState& State() {
    static ClientNameState* state = new ClientNameState;
    return *state;
}

}  // namespace

UTF16String GetClientName() {
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().name;
}

void SetClientName(const UTF16String& name) {
    UTF16String copy = name;  // allocate outside the lock
    std::lock_guard<std::mutex> lock(State().mutex);
    // The old name ends up in copy, which is declared before the lock and so is freed after
    // unlocking.
    State().name.swap(copy);
}

}  // namespace config
}  // namespace zel

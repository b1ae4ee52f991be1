// SPDX-License-Identifier: BSD-3-Clause
#include "qex.h"

#include <atomic>

namespace QEX {

namespace {
// Read on every conversion from any thread, changed rarely by the host or a test.
std::atomic<int> gApplicationType{ApplicationType::kDefault};
std::atomic<bool> gAbleToSupportColorManagement{true};
}  // namespace

int GetApplicationType() { return gApplicationType.load(std::memory_order_acquire); }
bool IsAbleToSupportColorManagement() { return gAbleToSupportColorManagement.load(std::memory_order_acquire); }

void SetApplicationType(int type) { gApplicationType.store(type, std::memory_order_release); }
void SetAbleToSupportColorManagement(bool able) {
    gAbleToSupportColorManagement.store(able, std::memory_order_release);
}

}  // namespace QEX

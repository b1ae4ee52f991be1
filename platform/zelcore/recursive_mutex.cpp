// SPDX-License-Identifier: BSD-3-Clause
#include "zelcore.h"

#include <chrono>

namespace zel {

RecursiveMutex::RecursiveMutex(const char* name) : name_(name ? name : "") {}

// A wait that runs out is reported and then continued: handing out a lock that is not held would
// corrupt whatever it guards, while a long wait is only slow.
//
// The deadline is on the system clock on purpose: libstdc++ waits for it with
// pthread_mutex_timedlock, which ThreadSanitizer understands, whereas a steady-clock deadline uses
// pthread_mutex_clocklock, which it does not see, and then reports every unlock as unpaired. A
// clock step only shortens or lengthens a diagnostic wait.
void RecursiveMutex::Lock(const char* site, std::uint32_t timeoutMilliseconds) {
    if (mutex_.try_lock()) return;
    const auto deadline = std::chrono::system_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    if (mutex_.try_lock_until(deadline)) return;

    timeouts_.fetch_add(1);
    std::string message = "RecursiveMutex";
    if (!name_.empty()) message += " '" + name_ + "'";
    message += ": waited " + std::to_string(timeoutMilliseconds) + " ms at ";
    message += (site && *site) ? site : "(unnamed site)";
    message += ", still waiting\r\n";
    Trace(1, "zelcore", message);

    mutex_.lock();
}

void RecursiveMutex::Unlock() { mutex_.unlock(); }

}  // namespace zel

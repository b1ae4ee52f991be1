#include "zelcore.h"

#include <chrono>

namespace zel {

RecursiveMutex::RecursiveMutex(const char* name) : name_(name ? name : "") {}

// A wait that runs out is reported and then continued: handing out a lock that is not held would
// corrupt whatever it guards, while a long wait is only slow.
void RecursiveMutex::Lock(const char* site, std::uint32_t timeoutMilliseconds) {
    if (mutex_.try_lock_for(std::chrono::milliseconds(timeoutMilliseconds))) return;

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

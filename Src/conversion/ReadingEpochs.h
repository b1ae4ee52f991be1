// SPDX-License-Identifier: BSD-3-Clause
// Lets readers use shared objects without a lock or a reference count while a writer takes them
// away: a writer unlinks an object, asks for a retirement epoch, and frees the object once no
// thread has been reading since before that epoch. Process-wide; each thread announces the epoch
// its outermost reading started in, in a record of its own (no cache line is shared by readers).
#pragma once

#include <cstdint>

namespace CSC {
namespace epochs {

// One thread's reading; nestable. Objects found while it lives stay valid until it ends.
class Reading {
public:
    Reading();
    ~Reading();
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;
};

// Called by a writer after it unlinked objects: readings that start from now on cannot find
// them. Returns the epoch to pass to SafeToFree.
std::uint64_t Retire();

// True when every reading that may have found an object retired at epoch has ended.
bool SafeToFree(std::uint64_t epoch);

}  // namespace epochs
}  // namespace CSC

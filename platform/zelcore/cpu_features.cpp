// SPDX-License-Identifier: BSD-3-Clause
#include <algorithm>
#include <atomic>

#include "zelcore.h"

namespace zel {
namespace {

// Detects the processor's widest instruction set once and limits it by an adjustable cap, which
// starts at the widest value and so changes nothing.
InstructionSet Detect() {
#if defined(__x86_64__) && defined(__GNUC__)
    __builtin_cpu_init();
    // The compiler's checks include the operating system's support for the wider registers.
    if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma")) return InstructionSet::kScalar;
    // All three are required: a processor with avx512f but without avx512vl gets kAVX2.
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl"))
        return InstructionSet::kAVX512;
    return InstructionSet::kAVX2;
#else
    return InstructionSet::kScalar;
#endif
}

std::atomic<InstructionSet> gCap{InstructionSet::kAVX512};

}  // namespace

InstructionSet ProcessorInstructionSet() {
    static const InstructionSet set = Detect();
    return set;
}

InstructionSet UsableInstructionSet() {
    // Relies on the enumerators running from narrowest to widest: kAVX512 capped at kAVX2 gives
    // kAVX2, while a kScalar processor stays kScalar under either cap.
    return std::min(ProcessorInstructionSet(), gCap.load(std::memory_order_relaxed));
}

void CapInstructionSet(InstructionSet widest) { gCap.store(widest, std::memory_order_relaxed); }

}  // namespace zel

// SPDX-License-Identifier: BSD-3-Clause
// Vector kernels for packed float32 rows: R G B or R G B A to and from the library's B G R A
// working pixels. The reordering is most of what a float conversion costs beyond the library's
// own, so it is done with a shuffle or two for several pixels rather than sample by sample. Each
// kernel does the pixels of a row it can without reading or writing past the row, and returns how
// many; the caller's loop does the rest. The results are the samples as they are, whichever kernel
// ran.
#pragma once

#include <cstddef>

#include "zelcore.h"

namespace csc_python {

using BulkLoad = int (*)(const float* rgb, int width, float* bgra);
using BulkStore = int (*)(const float* bgra, int width, float* rgb);

struct FloatRowKernels {
    BulkLoad load[2];  // [RGBA]: R G B, R G B A
    BulkStore store[2];
    // Stores past the caches (non-temporal), for arrays far larger than them: what is written would
    // be evicted before anyone reads it, and the memory need not be read before it is written.
    // They fall back to store for rows not aligned for them. They are not fenced, since a fence
    // after every row or piece waits for its stores to drain: OrderStreamingStores after the last.
    BulkStore streamingStore[2];
};

// Orders the streaming stores made so far before the stores and loads that follow.
void OrderStreamingStores();

// Arrays of this many bytes and more are written with streamingStore: beyond a processor's share
// of its last-level cache.
constexpr std::size_t kStreamingStoreBytes = std::size_t(8) << 20;

// The kernels of the widest instruction set given that they exist for: AVX2, else SSE2. (AVX-512
// ones, with masked loads and stores for the R G B side, took a third longer than AVX2's: the rows
// are bound by memory, not by the shuffles.)
const FloatRowKernels& FloatRowKernelsFor(zel::InstructionSet set);

namespace avx2 {
// Null where the build has no AVX2 kernels.
const FloatRowKernels* Kernels();
}  // namespace avx2

}  // namespace csc_python

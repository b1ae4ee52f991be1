// SPDX-License-Identifier: BSD-3-Clause
// The pixel memory of large frames, kept when a frame goes and handed to the next frame of the
// same byte count. Blocks that large come straight from the kernel and go back to it on free, so
// each new frame would map, fault in and clear every page again.
#pragma once

#include <cstddef>
#include <cstdint>

namespace VF {
namespace pixelblocks {

// A block of size bytes, 64-byte aligned, or nullptr when none can be had. Its contents are
// whatever its last frame left: the caller clears what it does not overwrite.
std::uint8_t* Acquire(std::uint64_t size);

// Gives back a block of Acquire(size); the pool keeps it within its limit, else frees it.
void Release(std::uint8_t* block, std::uint64_t size) noexcept;

}  // namespace pixelblocks
}  // namespace VF

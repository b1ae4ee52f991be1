// SPDX-License-Identifier: BSD-3-Clause
#include "zelcore.h"

#include <cstdint>
#include <cstring>

namespace zel {

std::shared_ptr<RecycledMemory> RecycledMemory::Create(std::size_t size) {
    std::shared_ptr<RecycledMemory> memory(new (std::nothrow) RecycledMemory());
    if (!memory || !memory->Allocate(size)) return nullptr;
    return memory;
}

// The new block is obtained before the old one is let go, so a failed Allocate leaves the
// previous contents intact instead of an empty block the caller did not expect.
bool RecycledMemory::Allocate(std::size_t size) {
    // Beyond what any object may span; some allocators abort on such requests instead of failing.
    if (size > static_cast<std::size_t>(PTRDIFF_MAX)) return false;
    std::uint8_t* block = nullptr;
    if (size > 0) {
        try {
            block = static_cast<std::uint8_t*>(RecyclingAllocate(size));
        } catch (const std::bad_alloc&) {
            return false;
        } catch (const std::length_error&) {
            return false;
        }
        std::memset(block, 0, size);
    }
    Release();
    data_ = block;
    size_ = size;
    owned_ = block != nullptr;
    return true;
}

void RecycledMemory::AttachToExternalBuffer(std::shared_ptr<const void> owner, void* data, std::size_t size) {
    Release();
    owner_ = std::move(owner);
    data_ = static_cast<std::uint8_t*>(data);
    size_ = data ? size : 0;
    owned_ = false;
}

RecycledMemory::~RecycledMemory() { Release(); }

void RecycledMemory::Release() {
    if (owned_) RecyclingFree(data_, size_);
    data_ = nullptr;
    size_ = 0;
    owned_ = false;
    owner_.reset();
}

}  // namespace zel

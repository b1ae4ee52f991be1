// SPDX-License-Identifier: BSD-3-Clause
// Size-class free lists for small blocks. Each class is a mutex-guarded intrusive list: the first
// word of a free block links to the next. One short critical section per call is cheaper than the
// general-purpose heap for the short strings this layer churns through, and it is obviously safe
// for blocks freed on another thread than the one that allocated them.
#include "zelcore.h"

#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define ZEL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZEL_ASAN 1
#endif
#endif

#if defined(ZEL_ASAN)
#include <sanitizer/asan_interface.h>
// A recycled block stays poisoned past its link word, so use after free is still caught.
#define ZEL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define ZEL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define ZEL_POISON(p, n) ((void)(p), (void)(n))
#define ZEL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace zel {
namespace {

constexpr std::size_t kSmallestClass = 16;  // room for the link word, and operator new's alignment
constexpr std::size_t kLargestClass = 4096;
constexpr int kClassCount = 9;  // 16, 32, ..., 4096
// Upper bound of the bytes kept per class, so a burst does not pin memory for ever.
constexpr std::size_t kRetainedBytesPerClass = std::size_t(1) << 20;

struct FreeBlock {
    FreeBlock* next;
};

struct SizeClass {
    std::mutex mutex;
    FreeBlock* head = nullptr;
    std::size_t count = 0;
};

struct Pool {
    SizeClass classes[kClassCount];
};

// Never destroyed: static strings of any library may be freed after this file's statics are gone.
Pool& ThePool() {
    static Pool* pool = new Pool;
    return *pool;
}

int ClassIndex(std::size_t bytes) {
    std::size_t classSize = kSmallestClass;
    int index = 0;
    while (classSize < bytes) {
        classSize <<= 1;
        ++index;
    }
    return index;
}

constexpr std::size_t ClassSize(int index) { return kSmallestClass << index; }

}  // namespace

void* RecyclingAllocate(std::size_t bytes) {
    if (bytes > kLargestClass) return ::operator new(bytes);

    const int index = ClassIndex(bytes);
    SizeClass& sizeClass = ThePool().classes[index];
    FreeBlock* block = nullptr;
    {
        std::lock_guard<std::mutex> lock(sizeClass.mutex);
        block = sizeClass.head;
        if (block) {
            sizeClass.head = block->next;
            --sizeClass.count;
        }
    }
    if (!block) return ::operator new(ClassSize(index));
    ZEL_UNPOISON(block, ClassSize(index));
    return block;
}

void RecyclingFree(void* block, std::size_t bytes) noexcept {
    if (!block) return;
    if (bytes > kLargestClass) {
        ::operator delete(block);
        return;
    }

    const int index = ClassIndex(bytes);
    const std::size_t classSize = ClassSize(index);
    SizeClass& sizeClass = ThePool().classes[index];
    auto* freeBlock = static_cast<FreeBlock*>(block);
    {
        std::lock_guard<std::mutex> lock(sizeClass.mutex);
        if (sizeClass.count * classSize < kRetainedBytesPerClass) {
            freeBlock->next = sizeClass.head;
            ZEL_POISON(reinterpret_cast<char*>(block) + sizeof(FreeBlock), classSize - sizeof(FreeBlock));
            sizeClass.head = freeBlock;
            ++sizeClass.count;
            return;
        }
    }
    ::operator delete(block);
}

}  // namespace zel

// SPDX-License-Identifier: BSD-3-Clause
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <list>
#include <map>
#include <vector>

#include "zelcore.h"

namespace {

// Checks the recycling allocator and RecycledMemory, the resizable byte block. Small blocks that
// are freed are handed out again by size class and may still hold old bytes, so the tests dirty
// memory first and then expect Create and Allocate to return zeros. RecyclingFree takes the size
// again, which the caller has to remember. A RecycledMemory can also be attached to a foreign
// buffer, where it shares the owner's lifetime but does not free the data. Weak pointers and use
// counts show when an owner is let go.
bool AllZero(const std::uint8_t* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] != 0) return false;
    return true;
}

TEST(RecyclingAllocator, BlocksOfEverySizeAreUsableAndAligned) {
    // The sizes sit on and next to the multiples 16 and 4096, with zero and one large request
    // besides; even zero must give a real pointer.
    for (std::size_t size : {0u, 1u, 15u, 16u, 17u, 100u, 2048u, 4095u, 4096u, 4097u, 70000u}) {
        auto* p = static_cast<std::uint8_t*>(zel::RecyclingAllocate(size));
        ASSERT_NE(p, nullptr) << size;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u) << size;
        // Writes all the bytes asked for, so a block that is too short can be caught by a memory
        // checker.
        std::memset(p, 0xA5, size);
        zel::RecyclingFree(p, size);
    }
    zel::RecyclingFree(nullptr, 10);
}

TEST(RecyclingAllocator, FreedSmallBlockIsReusedForTheSameSizeClass) {
    void* first = zel::RecyclingAllocate(24);
    zel::RecyclingFree(first, 24);
    void* second = zel::RecyclingAllocate(30);  // 24 and 30 share the 32-byte class
    // Holds because nothing else asks for a block of this class between the free and the second
    // request.
    EXPECT_EQ(second, first);
    zel::RecyclingFree(second, 30);

    // Distinct live blocks never overlap.
    void* a = zel::RecyclingAllocate(32);
    void* b = zel::RecyclingAllocate(32);
    EXPECT_NE(a, b);
    zel::RecyclingFree(a, 32);
    zel::RecyclingFree(b, 32);
}

TEST(RecyclingAllocator, WorksInStandardContainers) {
    std::vector<int, zel::RecyclingAllocator<int>> v;
    for (int i = 0; i < 10000; ++i) v.push_back(i);
    EXPECT_EQ(v[9999], 9999);

    std::map<int, zel::UTF8String, std::less<int>, zel::RecyclingAllocator<std::pair<const int, zel::UTF8String>>> m;
    for (int i = 0; i < 200; ++i) m[i] = zel::UTF8String(static_cast<std::size_t>(i), 'x');
    EXPECT_EQ(m[150].size(), 150u);

    std::list<double, zel::RecyclingAllocator<double>> l(100, 1.5);
    EXPECT_EQ(l.size(), 100u);

    zel::RecyclingAllocator<char> a;
    // Node containers such as map and list convert the allocator to their node type. The two must
    // compare equal, meaning that either can free what the other allocated.
    zel::RecyclingAllocator<double> b(a);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    // A quarter of the size_t range times 8 bytes per double overflows, so allocate must throw and
    // not hand out a block of the wrapped size.
    EXPECT_THROW(b.allocate(static_cast<std::size_t>(-1) / 4), std::bad_alloc);
}

TEST(RecycledMemory, CreateGivesZeroFilledBlocks) {
    // Zero bytes still give an object; a null result is kept for failure.
    auto empty = zel::RecycledMemory::Create(0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->size(), 0u);

    // Also after a dirty block of the same size class was recycled.
    {
        auto dirty = zel::RecycledMemory::Create(100);
        std::memset(dirty->data(), 0xFF, dirty->size());
    }
    auto block = zel::RecycledMemory::Create(100);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(block->size(), 100u);
    ASSERT_NE(block->data(), nullptr);
    EXPECT_TRUE(AllZero(block->data(), block->size()));
}

TEST(RecycledMemory, AllocateReplacesTheContents) {
    auto memory = zel::RecycledMemory::Create(0);
    ASSERT_TRUE(memory->Allocate(1 << 20));
    EXPECT_EQ(memory->size(), std::size_t(1) << 20);
    EXPECT_TRUE(AllZero(memory->data(), memory->size()));
    // Fills the large block with sevens, so the zeros expected after the next Allocate cannot be
    // left over from the first one.
    std::memset(memory->data(), 7, memory->size());

    ASSERT_TRUE(memory->Allocate(64));
    EXPECT_EQ(memory->size(), 64u);
    EXPECT_TRUE(AllZero(memory->data(), 64));

    ASSERT_TRUE(memory->Allocate(0));
    EXPECT_EQ(memory->size(), 0u);
}

// A size that cannot be had is reported, not thrown, and the block keeps what it held.
TEST(RecycledMemory, FailedAllocateKeepsThePreviousBlock) {
    auto memory = zel::RecycledMemory::Create(16);
    memory->data()[3] = 42;
    const std::uint8_t* before = memory->data();
    // The first size would wrap to a small number if anything were added to it; the second does
    // not wrap but is one more than PTRDIFF_MAX. Both must fail.
    for (std::size_t huge : {static_cast<std::size_t>(-1), static_cast<std::size_t>(PTRDIFF_MAX) + 1}) {
        EXPECT_FALSE(memory->Allocate(huge));
        EXPECT_EQ(memory->data(), before);
        EXPECT_EQ(memory->size(), 16u);
        EXPECT_EQ(memory->data()[3], 42);
    }
    EXPECT_EQ(zel::RecycledMemory::Create(static_cast<std::size_t>(-1)), nullptr);
}

TEST(RecycledMemory, AttachedBufferKeepsItsOwnerAlive) {
    auto owner = zel::RecycledMemory::Create(256);
    owner->data()[10] = 99;
    std::weak_ptr<zel::RecycledMemory> watch = owner;

    auto view = zel::RecycledMemory::Create(0);
    // The view covers only the first 100 of the owner's 256 bytes but keeps the whole owner alive.
    view->AttachToExternalBuffer(owner, owner->data(), 100);
    owner.reset();
    // Stops the test here if the owner is gone, since the reads below would then touch freed
    // memory.
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(view->size(), 100u);
    EXPECT_EQ(view->data()[10], 99);

    // Re-attaching or re-allocating lets the owner go; the view never frees the owner's data
    // itself (a double free here would be caught by the sanitizers).
    std::vector<std::uint8_t> other(8, 1);
    // The owner need not be the buffer, or even related to it: an int serves, because only its
    // lifetime is shared.
    auto otherOwner = std::make_shared<int>(0);
    view->AttachToExternalBuffer(otherOwner, other.data(), other.size());
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(view->data(), other.data());
    // One count is held by this test and one by the view.
    EXPECT_EQ(otherOwner.use_count(), 2);

    ASSERT_TRUE(view->Allocate(4));
    EXPECT_EQ(otherOwner.use_count(), 1);
    EXPECT_TRUE(AllZero(view->data(), 4));
    // Allocate gave the view a block of its own and left the attached buffer as it was.
    EXPECT_EQ(other[0], 1);

    // Attaching to nothing gives an empty block.
    view->AttachToExternalBuffer(nullptr, nullptr, 50);
    EXPECT_EQ(view->size(), 0u);
    EXPECT_EQ(view->data(), nullptr);
}

TEST(RecycledMemory, ReleasingTheViewReleasesTheOwner) {
    auto owner = std::make_shared<std::vector<std::uint8_t>>(32, 5);
    std::weak_ptr<std::vector<std::uint8_t>> watch = owner;
    {
        auto view = zel::RecycledMemory::Create(8);  // its own block is freed on attach
        view->AttachToExternalBuffer(owner, owner->data(), owner->size());
        // The view now holds the last reference to the vector, so the end of this scope must
        // release it.
        owner.reset();
        EXPECT_FALSE(watch.expired());
    }
    EXPECT_TRUE(watch.expired());
}

}  // namespace

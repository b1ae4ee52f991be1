// SPDX-License-Identifier: BSD-3-Clause
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zelcore.h"

namespace {

using zel::Guid;

// The plain path: one seed, one update, one result. The split tests compare against this.
Guid HashOneShot(const void* data, std::size_t size, std::uint32_t seed) {
    zel::Murmur3MixerState state(seed);
    zel::UpdateHashState(state, data, size);
    Guid result;
    zel::GetHashResult(state, result);
    return result;
}

Guid HashText(const std::string& text, std::uint32_t seed = 0) { return HashOneShot(text.data(), text.size(), seed); }

// Reads eight bytes as a little-endian number by starting from the highest index. For "foo" the
// first half, 61 45 f5 01 57 86 71 e2, becomes 0xE271865701F54561, which is negative once signed.
// The parameter which must be 0 or 1.
std::int64_t Half(const Guid& guid, int which) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | guid.bytes[which * 8 + i];
    return static_cast<std::int64_t>(v);
}

// SMHasher's VerificationTest: keys {}, {0}, {0,1}, ... {0..254}, key i hashed with seed 256 - i,
// the 256 results hashed with seed 0; the first four bytes, little-endian, are the published
// verification value of MurmurHash3_x64_128, 0x6384BA69.
TEST(Murmur3, SmHasherVerificationValue) {
    std::uint8_t key[256];
    std::vector<std::uint8_t> hashes(256 * 16);
    for (int i = 0; i < 256; ++i) {
        // The byte is stored before hashing but lies just past the i bytes hashed in this round,
        // so it first counts in the next one. Round 0 therefore hashes an empty key.
        key[i] = static_cast<std::uint8_t>(i);
        const Guid h = HashOneShot(key, static_cast<std::size_t>(i), static_cast<std::uint32_t>(256 - i));
        std::copy(h.bytes.begin(), h.bytes.end(), hashes.begin() + i * 16);
    }
    // The second pass runs over all 256 results of 16 bytes, 4096 bytes in total.
    const Guid final = HashOneShot(hashes.data(), hashes.size(), 0);
    // The top byte is widened to unsigned first, because a value of 128 or more shifted by 24 does
    // not fit in an int.
    const std::uint32_t verification = final.bytes[0] | (final.bytes[1] << 8) | (final.bytes[2] << 16) |
                                       (static_cast<std::uint32_t>(final.bytes[3]) << 24);
    EXPECT_EQ(verification, 0x6384BA69u);
}

TEST(Murmur3, PublishedVectors) {
    // Empty input with seed 0: the finaliser of all-zero state is zero.
    EXPECT_EQ(HashText(""), Guid());
    // A null pointer is accepted as long as the length is zero.
    EXPECT_EQ(HashOneShot(nullptr, 0, 0), Guid());

    // mmh3 (Python binding of the reference code) documentation: hash_bytes('foo') is
    // b'aE\xf5\x01W\x86q\xe2\x87}\xba+\xe4\x87\xaf~'.
    const std::array<std::uint8_t, 16> foo = {0x61, 0x45, 0xf5, 0x01, 0x57, 0x86, 0x71, 0xe2,
                                              0x87, 0x7d, 0xba, 0x2b, 0xe4, 0x87, 0xaf, 0x7e};
    EXPECT_EQ(HashText("foo").GuidToBytes(), foo);

    // Same documentation: hash64('foo') and hash64('foo', 42, True), as signed 64-bit halves.
    EXPECT_EQ(Half(HashText("foo"), 0), -2129773440516405919LL);
    EXPECT_EQ(Half(HashText("foo"), 1), 9128664383759220103LL);
    EXPECT_EQ(Half(HashText("foo", 42), 0), -840311307571801102LL);
    EXPECT_EQ(Half(HashText("foo", 42), 1), -6739155424061121879LL);
}

TEST(Murmur3, AnySplitEqualsOneShot) {
    std::vector<std::uint8_t> data(87);
    // Since 37 is odd, the 87 bytes are all different, so a lost, repeated or swapped byte changes
    // the input.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 37 + 11);

    // The lengths surround multiples of the 16-byte block, where the carry-over between updates is
    // easiest to get wrong.
    for (std::size_t length : {0u, 1u, 8u, 15u, 16u, 17u, 31u, 32u, 33u, 87u}) {
        const Guid expected = HashOneShot(data.data(), length, 7);
        // Every two-way split.
        for (std::size_t cut = 0; cut <= length; ++cut) {
            // The seed must match the one behind the expected value. A cut at 0 or at the full
            // length also covers an empty update before or after the data.
            zel::Murmur3MixerState state(7);
            zel::UpdateHashState(state, data.data(), cut);
            zel::UpdateHashState(state, data.data() + cut, length - cut);
            Guid got;
            zel::GetHashResult(state, got);
            EXPECT_EQ(got, expected) << "length " << length << " cut " << cut;
        }
        // Byte by byte, and in the uneven runs the conversion key is built from.
        zel::Murmur3MixerState bytewise(7);
        // Sixteen separate calls are needed to fill one block, so every fill level of the pending
        // bytes occurs in the longer inputs.
        for (std::size_t i = 0; i < length; ++i) zel::UpdateHashState(bytewise, &data[i], 1);
        Guid got;
        zel::GetHashResult(bytewise, got);
        EXPECT_EQ(got, expected) << "length " << length << " byte-wise";
    }

    // The first 4 bytes push the later runs off the block boundaries. The last run starts at
    // offset 69, completes the block ending at 80 and leaves 7 bytes for the tail.
    const std::size_t runs[] = {4, 16, 16, 8, 8, 1, 16, 18};  // 87 bytes
    zel::Murmur3MixerState state(0);
    std::size_t offset = 0;
    for (std::size_t run : runs) {
        zel::UpdateHashState(state, data.data() + offset, run);
        offset += run;
    }
    Guid got;
    zel::GetHashResult(state, got);
    EXPECT_EQ(got, HashOneShot(data.data(), 87, 0));
}

TEST(Murmur3, ResultLeavesTheStateUsable) {
    zel::Murmur3MixerState state(0);
    zel::UpdateHashState(state, "fo", 2);
    Guid partial;
    // Reading a result must not finalise the state itself, or the byte added next would give a
    // different hash than "foo".
    zel::GetHashResult(state, partial);
    EXPECT_EQ(partial, HashText("fo"));
    zel::UpdateHashState(state, "o", 1);
    Guid full;
    zel::GetHashResult(state, full);
    EXPECT_EQ(full, HashText("foo"));
}

TEST(Murmur3, SeedAndEveryByteMatter) {
    EXPECT_NE(HashText("foo", 0), HashText("foo", 1));
    EXPECT_NE(HashText("foo"), HashText("fop"));
    EXPECT_NE(HashText(std::string(1, '\0')), HashText(""));  // length is mixed in
    // All-zero input adds nothing but its length, so this catches a tail or length that is
    // ignored.
    EXPECT_NE(HashText(std::string(16, '\0')), HashText(std::string(17, '\0')));
}

}  // namespace

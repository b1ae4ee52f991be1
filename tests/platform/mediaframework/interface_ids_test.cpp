// SPDX-License-Identifier: BSD-3-Clause
#include <gtest/gtest.h>

#include <set>

#include "mediaframework.h"

namespace {

using namespace zel;

// Pins interface identifiers to their registry strings, checks the byte order of one, and requires
// them to differ from one another and from the empty Guid. Guids are copied into byte vectors
// because vectors have an ordering that std::set can use to drop duplicates.
std::vector<std::uint8_t> Bytes(const Guid& g) { return {g.bytes.begin(), g.bytes.end()}; }

TEST(InterfaceIds, RegistryIdentifiers) {
    EXPECT_EQ(IVideoFrameMemoryAccess::kInterfaceId, GuidFromString("{58D1D4D6-E9FB-4FE0-A8BC-3A3C7634EB3B}"));
    EXPECT_EQ(IVideoFrame2DPixelMemoryAccess::kInterfaceId, GuidFromString("{282D21CF-D8DA-4E4F-82BE-6E9C176CA796}"));
    EXPECT_EQ(IHardwareResidentCPUFrameConversion::kInterfaceId,
              GuidFromString("{31244FCF-3C43-4B40-93DD-2A02F7EE3787}"));
    EXPECT_EQ(INonWriteableVideoFrame::kInterfaceId, GuidFromString("{CF026861-A969-4B32-9A5A-349196DBA591}"));
    EXPECT_EQ(ISelfDuplicatingVideoFrame::kInterfaceId, GuidFromString("{9BE52744-91EF-46DC-A86E-63BF7D2EA218}"));
    // Bytes in the order written.
    EXPECT_EQ(IVideoFrameMemoryAccess::kInterfaceId.bytes[0], 0x58);
    // The last digit pair, 3B, lands in byte 15. A layout with a little-endian first field would
    // instead hold D6 in byte 0.
    EXPECT_EQ(IVideoFrameMemoryAccess::kInterfaceId.bytes[15], 0x3B);

    const std::set<std::vector<std::uint8_t>> distinct = {
        Bytes(IVideoFrame::kInterfaceId),
        Bytes(IVideoFrameMemoryAccess::kInterfaceId),
        Bytes(IVideoFrame2DPixelMemoryAccess::kInterfaceId),
        Bytes(IHardwareResidentCPUFrameConversion::kInterfaceId),
        Bytes(INonWriteableVideoFrame::kInterfaceId),
        Bytes(ISelfDuplicatingVideoFrame::kInterfaceId),
        Bytes(Guid()),
    };
    // Six interfaces and the empty Guid make seven; any two equal values would lower the count.
    EXPECT_EQ(distinct.size(), 7u);  // none is the all-zero Guid of a mistyped constant
}

}  // namespace

// SPDX-License-Identifier: BSD-3-Clause
#include <gtest/gtest.h>

#include <algorithm>

#include "zelcore.h"

namespace {

using zel::InstructionSet;

// A cap lowers the usable set to at most itself and never lifts it above the processor's, and
// kAVX512 gives the processor's set back, whatever cap came before.
TEST(InstructionSets, CapKeepsUsableSetAtOrBelowBothCapAndProcessor) {
    const InstructionSet processor = zel::ProcessorInstructionSet();
    for (InstructionSet cap : {InstructionSet::kScalar, InstructionSet::kAVX2, InstructionSet::kAVX512}) {
        zel::CapInstructionSet(cap);
        EXPECT_EQ(zel::UsableInstructionSet(), std::min(cap, processor)) << int(cap);
        EXPECT_EQ(zel::ProcessorInstructionSet(), processor);
    }
    zel::CapInstructionSet(InstructionSet::kScalar);
    zel::CapInstructionSet(InstructionSet::kAVX512);
    EXPECT_EQ(zel::UsableInstructionSet(), processor);
}

}  // namespace

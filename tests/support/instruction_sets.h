// SPDX-License-Identifier: BSD-3-Clause
// Suites that run every kernel variant on a processor that has them all: each test caps the
// instruction set (zel::CapInstructionSet) at its parameter and lifts the cap afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "zelcore.h"

class CappedInstructionSet : public ::testing::TestWithParam<zel::InstructionSet> {
protected:
    void SetUp() override { zel::CapInstructionSet(GetParam()); }
    void TearDown() override { zel::CapInstructionSet(zel::InstructionSet::kAVX512); }
};

// The sets widest first, and the names their instances take.
inline auto EveryInstructionSet() {
    return ::testing::Values(zel::InstructionSet::kAVX512, zel::InstructionSet::kAVX2, zel::InstructionSet::kScalar);
}
inline std::string InstructionSetName(const ::testing::TestParamInfo<zel::InstructionSet>& info) {
    return info.param == zel::InstructionSet::kAVX512 ? "AVX512"
           : info.param == zel::InstructionSet::kAVX2 ? "AVX2"
                                                      : "Portable";
}

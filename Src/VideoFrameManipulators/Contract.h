// SPDX-License-Identifier: BSD-3-Clause
// Violated preconditions of the frame operations: reported through the core library's contract
// dialog, after which the operation goes on as if the check had passed.
#pragma once

#include "zelcore.h"

namespace VF {
namespace VideoFrameManipulators {

constexpr const char* kContractSourceFile = "Src\\VideoFrameManipulators";

// The condition texts, as the dialog shows them.
constexpr const char* kCopyDestinationWriteable = "ioDestVideoFrame->GetReadOnly() == false";
constexpr const char* kDestinationWriteable = "inDestFrame->GetReadOnly() == false";
constexpr const char* kFrameWriteable = "inVideoFrame->GetReadOnly() == false";
constexpr const char* kLoadDestinationWriteable = "inDestVideoFrame->GetReadOnly() == false";
constexpr const char* kSourceMemoryAccess = "srcMemoryAccess != NULL";
constexpr const char* kDestinationMemoryAccess = "destMemoryAccess != NULL";
constexpr const char* kSource2DPixelMemoryAccess = "src2DPixelMemoryAccess != NULL";
constexpr const char* kDestination2DPixelMemoryAccess = "dest2DPixelMemoryAccess != NULL";
constexpr const char* kFieldHeightsEqual = "theSrcRect.Height() == theDestRect.Height()";
constexpr const char* kPixelTypesEqual = "inSourceFrameA->GetPixelType() == inSourceFrameB->GetPixelType()";

// function is the qualified name, "VF::VideoFrameManipulators::CopyRect".
inline void CheckContract(bool holds, const char* condition, const char* function, int line) {
    if (!holds) zel::ContractDialog(condition, kContractSourceFile, function, line);
}

}  // namespace VideoFrameManipulators
}  // namespace VF

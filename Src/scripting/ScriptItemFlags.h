// SPDX-License-Identifier: BSD-3-Clause
// The flag words of this library's script items: every method and every property takes the
// direct call form (neither the CPU-bound nor the UI-thread bit), so script calls run
// synchronously on the calling thread.
#pragma once

#include "zelscripting.h"

namespace CSC {
namespace Scripting {

constexpr std::uint32_t kScriptMethodFlags =
    zel::scripting::MakeItemFlags(zel::scripting::ItemKind::kMethod, true, 0x400000, 0);
constexpr std::uint32_t kScriptPropertyFlags =
    zel::scripting::MakeItemFlags(zel::scripting::ItemKind::kProperty, false, 0x80000, 0);

}  // namespace Scripting
}  // namespace CSC

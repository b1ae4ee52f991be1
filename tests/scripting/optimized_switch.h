// SPDX-License-Identifier: BSD-3-Clause
// The debug entry that measurements switch off while they copy, read so that "never set" shows.
#pragma once

#include <string>

#include "zelcore.h"

namespace optimized_switch {

const std::string kKey = "Host.ColorConversion.UseOptimizedModelToModelConversion";
const std::string kUnset(1, '\0');  // what Entry answers for an entry that is not set

inline std::string Entry() { return zel::DebugDatabase::Instance().GetEntry(kKey, kUnset); }

}  // namespace optimized_switch

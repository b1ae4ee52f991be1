// SPDX-License-Identifier: BSD-3-Clause
// Host-application library: what kind of application hosts the library.
#pragma once

#include "namedcodes.h"

namespace QEX {

// ApplicationType::kDefault unless set; see ApplicationType for what the others mean.
int GetApplicationType();
bool IsAbleToSupportColorManagement();  // true by default

// Settings of the host; tests and tools change them.
void SetApplicationType(int type);
void SetAbleToSupportColorManagement(bool able);

}  // namespace QEX

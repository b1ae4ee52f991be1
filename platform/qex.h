// Host-application library: what kind of application hosts the library.
#pragma once

namespace QEX {

// 0 by default. Types 2 and 16 are hosts that do no colour conversion; type 1 hands the colour
// engine A R G B pixels.
int GetApplicationType();
bool IsAbleToSupportColorManagement();  // true by default

// Settings of the host; tests and tools change them.
void SetApplicationType(int type);
void SetAbleToSupportColorManagement(bool able);

}  // namespace QEX

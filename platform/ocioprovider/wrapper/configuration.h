// SPDX-License-Identifier: BSD-3-Clause
// How the wrapper module opens OpenColorIO configurations: only what can be read and used safely.
#pragma once

#include <OpenColorIO/OpenColorIO.h>

#include <string>

namespace ociowrapper {

namespace OCIO = OCIO_NAMESPACE;

// The configuration stored at path, parsed and validated as OpenColorIO does when it opens the
// file itself (relative search paths resolve against the file's folder). Empty, with the reason in
// whyNot, when the path is not a regular file of plausible size, does not parse or validate, or
// holds a reference cycle.
OCIO::ConstConfigRcPtr ReadConfiguration(const std::string& path, std::string& whyNot);

// A chain of names that leads back to its first one ("a" -> "b" -> "a"), through the colour
// spaces, named transforms, looks and view transforms a configuration's transforms refer to;
// empty when there is none. OpenColorIO follows such references recursively when it builds a
// processor, so a cycle would never end (the stack overflows).
std::string FindReferenceCycle(const OCIO::Config& config);

}  // namespace ociowrapper

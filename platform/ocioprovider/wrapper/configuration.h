// SPDX-License-Identifier: BSD-3-Clause
// How the wrapper module opens OpenColorIO configurations: only what can be read and used safely.
#pragma once

#include <OpenColorIO/OpenColorIO.h>

#include <cstdint>
#include <string>

#include "yaml_anchors.h"

namespace ociowrapper {

namespace OCIO = OCIO_NAMESPACE;

// The configuration stored at path, parsed and validated as OpenColorIO does when it opens the
// file itself (relative search paths resolve against the file's folder). Empty, with the reason in
// whyNot, when the path is not a regular file of plausible size, holds YAML anchors or aliases, does
// not parse or validate, holds a reference cycle, or names a file that cannot be read safely.
OCIO::ConstConfigRcPtr ReadConfiguration(const std::string& path, std::string& whyNot);

// Why one of the files a configuration names cannot be read safely, or empty: each FileTransform's
// file, found as OpenColorIO finds it (search paths, context variables), must be a regular file of
// at most kMaxNamedFileBytes, and each search path that exists a folder. A FIFO would block the
// reader for ever and /dev/zero grow its memory without end. Files that cannot be found are left
// to OpenColorIO, which refuses the processors that need them.
constexpr std::uint64_t kMaxNamedFileBytes = std::uint64_t(128) << 20;
std::string FindUnsafeNamedFile(const OCIO::Config& config);

// A chain of names that leads back to its first one ("a" -> "b" -> "a"), through the colour
// spaces, named transforms, looks and view transforms a configuration's transforms refer to;
// empty when there is none. OpenColorIO follows such references recursively when it builds a
// processor, so a cycle would never end (the stack overflows).
std::string FindReferenceCycle(const OCIO::Config& config);

}  // namespace ociowrapper

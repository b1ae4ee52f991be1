// SPDX-License-Identifier: BSD-3-Clause
// ICC profile files read as colour spaces, and what their profiles say of themselves.
#pragma once

#include <cstdint>
#include <string>

#include "zelmediatypes.h"

namespace CSC {

// Larger files are refused unread: far above any real profile, even one with large tables.
constexpr std::uint64_t kMaxICCProfileFileBytes = std::uint64_t(64) << 20;

// Reads the ICC profile file at a UTF-8 path as an ICC colour space: the one the colour engine
// gives for those bytes, named after the profile's description, so a profile read from a file and
// the same profile embedded in an image are the same colour space.
//
// Only a regular file of at most kMaxICCProfileFileBytes is read, and opening it never blocks, so a
// directory, a FIFO or a device is refused at once instead of hanging or being read without end.
//
// Returns 0 with colorSpace set. Otherwise colorSpace is left as it was, message says what is wrong
// with the file (naming it), and the result is negative: the system's code for a file that cannot
// be opened or read (-ENOENT, -EACCES, ...), -EISDIR for a directory, -EINVAL for any other file
// that is not a regular file (and for an empty path), -EFBIG above the size limit, or 0xA00F000E
// for an empty file or bytes that are no ICC profile the colour engine can use.
int ReadICCProfileFile(const std::string& utf8Path, zel::ColorSpace& colorSpace, std::string& message);

// The name the colour engine gives an ICC colour space's profile: its description (the 'desc'
// tag, in English, as ASCII), or "ICC Profile" for a profile without one. Empty when the colour
// space is not an ICC one or its bytes are no profile the engine can use.
std::string ICCProfileDescription(const zel::ColorSpace& colorSpace);

}  // namespace CSC

// SPDX-License-Identifier: BSD-3-Clause
// The bytes of an image file on disk, read as outside data.
#pragma once

#include <memory>
#include <string>

#include "zelcore.h"

namespace CSC::imagefiles {

// A regular file named by UTF-8 of at most 4 GiB - 1, read whole with an open that never blocks.
// 0, or kImageFileUnreadable or kImageFileOutOfMemory with error naming path.
int ReadFileBytes(const std::string& path, std::shared_ptr<const zel::RecycledMemory>& bytes, std::string& error);

}  // namespace CSC::imagefiles

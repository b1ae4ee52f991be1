// SPDX-License-Identifier: BSD-3-Clause
// Foundation file library: files over POSIX descriptors, closed on destruction.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zelcore.h"

namespace ORL {

class File {
public:
    // Access values.
    static constexpr std::uint32_t kAccessRead = 1;
    static constexpr std::uint32_t kAccessWrite = 2;
    // Creation values.
    static constexpr std::uint32_t kCreateNew = 1;     // create; fail when present
    static constexpr std::uint32_t kCreateAlways = 2;  // create, or truncate an existing file
    static constexpr std::uint32_t kOpenAlways = 4;    // open, creating the file when absent
    static constexpr std::uint32_t kOpenExisting = 8;  // fail when absent
    // Share and attribute values are accepted and have no effect on POSIX.

    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens the path (UTF-16, converted to UTF-8). Returns 0, or a negative code. Opening an open
    // File closes the previous file first.
    int Create(const zel::UTF16String& path, std::uint32_t access, std::uint32_t share, std::uint32_t creation,
               std::uint32_t attributes, bool reserved);
    // Returns 0 and the count moved, or a negative code.
    int Read(void* buffer, std::uint32_t count, std::uint32_t* bytesRead);
    int Write(const void* buffer, std::uint32_t count, std::uint32_t* bytesWritten);
    // Size of the open file in bytes; 0 when none is open.
    std::uint64_t SizeOnDisk() const;
    void Close();
    bool IsOpen() const { return descriptor_ >= 0; }

private:
    int descriptor_ = -1;
};

// Reads a whole file of outside data (a profile, a configuration, an image) named by a UTF-8 path.
// Only a regular file of at most maxBytes is read; the open never blocks, so a FIFO, a device or a
// directory is refused at once instead of hanging or growing without bound. Returns 0 with the
// bytes, or a negative code with bytes empty: -EISDIR for a directory, -EINVAL for any other file
// that is not regular (and for an empty path or one with an embedded NUL), -EFBIG above maxBytes,
// or the system's code. A buffer that cannot be had throws std::bad_alloc; the file is closed.
int ReadRegularFile(const std::string& utf8Path, std::uint64_t maxBytes, std::vector<std::uint8_t>& bytes);

}  // namespace ORL

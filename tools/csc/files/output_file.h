// SPDX-License-Identifier: BSD-3-Clause
// Writing an output the way its path asks for it.
//
// - "-" is stdout, unless stdout is a terminal: binary data is never written to one.
// - A path that does not exist, or names a regular file, is written under a temporary name beside
//   it and renamed into place once complete, so a failure or an interruption leaves no partial
//   file and an earlier file intact. Only a regular file is ever renamed over.
// - A device or a FIFO is written directly, as a stream, and stays what it is (a FIFO waits for
//   its reader). A terminal is refused.
// - A symbolic link is followed to its target (a link to a missing file creates that file), and
//   the target is written by the rules above: atomically when it is a regular file.
// - A directory, a socket, and a link that leads nowhere (a loop) are refused.
//
// Every error names the path: "cannot write PATH: REASON".
#pragma once

#include <cstddef>
#include <string>

class OutputFile {
public:
    OutputFile() = default;
    // Removes the temporary file unless Commit renamed it into place.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Decides how path is written and opens it. False with error set.
    bool Open(const std::string& path, std::string& error);
    bool Write(const void* bytes, std::size_t size, std::string& error);
    // Makes the output complete: the temporary file gets the mode a new file would have, is synced
    // and renamed into place; a stream is closed. False with error set.
    bool Commit(std::string& error);

    // The file the bytes go to: the temporary file, the device, or the link's target.
    const std::string& Destination() const { return destination_; }

private:
    enum class Kind { kNone, kTemporary, kStream, kStandardOutput };

    bool Failed(const char* reason, std::string& error) const;
    bool FailedWithErrno(std::string& error) const;

    std::string path_;         // as given, for messages
    std::string target_;       // what is replaced: the path, or the end of its links
    std::string destination_;  // what is written
    Kind kind_ = Kind::kNone;
    int descriptor_ = -1;
};

// Opens, writes and commits in one call.
bool WriteOutputFile(const std::string& path, const void* bytes, std::size_t size, std::string& error);

// True when the two paths name one existing file (through links, and "-" never).
bool SameFile(const std::string& a, const std::string& b);

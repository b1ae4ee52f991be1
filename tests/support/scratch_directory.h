// SPDX-License-Identifier: BSD-3-Clause
// A temporary directory for files a test makes (including the kinds a reader of outside files must
// refuse: FIFOs, sparse files larger than they look), removed with everything in it at the end.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class ScratchDirectory {
public:
    ScratchDirectory() {
        char pattern[] = "/tmp/csc_scratch_XXXXXX";
        if (mkdtemp(pattern)) path_ = pattern;
    }
    ~ScratchDirectory() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    bool ok() const { return !path_.empty(); }
    std::string Path(const std::string& name) const { return path_ + "/" + name; }

    std::string Write(const std::string& name, const void* bytes, std::size_t size) const {
        std::ofstream(Path(name), std::ios::binary).write(static_cast<const char*>(bytes), std::streamsize(size));
        return Path(name);
    }
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        return Write(name, bytes.data(), bytes.size());
    }
    std::string Write(const std::string& name, const std::string& text) const {
        return Write(name, text.data(), text.size());
    }
    // A file of that size whose blocks are never written, so making it costs nothing.
    std::string Sparse(const std::string& name, std::uint64_t size) const {
        std::ofstream(Path(name), std::ios::binary).close();
        std::filesystem::resize_file(Path(name), size);
        return Path(name);
    }
    std::string Fifo(const std::string& name) const {
        mkfifo(Path(name).c_str(), 0600);
        return Path(name);
    }
    std::string Directory(const std::string& name) const {
        std::filesystem::create_directory(Path(name));
        return Path(name);
    }

private:
    std::string path_;
};

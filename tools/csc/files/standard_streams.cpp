// SPDX-License-Identifier: BSD-3-Clause
#include "files/standard_streams.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Reads stdin once into memory and hands every caller the same shared bytes. Read produces a
// StandardInput in which null bytes mean failure and error says why; ReadStandardInput keeps that
// result for the rest of the run, failures included.
struct StandardInput {
    std::shared_ptr<const zel::RecycledMemory> bytes;
    std::string error;
};

StandardInput Read() {
    if (isatty(STDIN_FILENO)) return {nullptr, "stdin is a terminal; redirect a file or a pipe into it"};
    // The length of a pipe is not known beforehand, so the data grows here in pieces of up to
    // 65536 bytes and is copied once into memory of the exact size.
    std::vector<std::uint8_t> data;
    std::uint8_t buffer[1 << 16];
    for (;;) {
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return {nullptr, std::string("cannot read stdin: ") + std::strerror(errno)};
        if (got == 0) break;
        // Tested before the piece is added, so data never grows past the limit; input of exactly
        // the limit is accepted.
        if (data.size() + std::size_t(got) > kMaxStandardInputBytes)
            return {nullptr, "stdin holds more than " + std::to_string(kMaxStandardInputBytes) + " bytes"};
        data.insert(data.end(), buffer, buffer + got);
    }
    std::shared_ptr<zel::RecycledMemory> memory = zel::RecycledMemory::Create(data.size());
    if (!memory) return {nullptr, "out of memory for stdin's " + std::to_string(data.size()) + " bytes"};
    // An empty vector may give a null pointer, which memcpy must not get even for zero bytes.
    // Empty input therefore still counts as a success.
    if (!data.empty()) std::memcpy(memory->data(), data.data(), data.size());
    return {memory, ""};
}

}  // namespace

bool ReadStandardInput(std::shared_ptr<const zel::RecycledMemory>& bytes, std::string& error) {
    static std::once_flag once;
    static StandardInput input;
    // Callers on several threads wait here until the one read is done. A second read would find
    // stdin already at its end.
    std::call_once(once, [] { input = Read(); });
    bytes = input.bytes;
    error = input.error;
    return bytes != nullptr;
}

std::string InputName(const std::string& path) { return path == kStandardStreamPath ? "stdin" : path; }

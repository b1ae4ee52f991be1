// SPDX-License-Identifier: BSD-3-Clause
// "-" for stdin and stdout. stdin is read whole once, so every reader in the run sees the same
// bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "zelcore.h"

// The path that stands for stdin (and for stdout as an output).
inline constexpr char kStandardStreamPath[] = "-";

// Larger input is refused: far above any image the decoder takes.
constexpr std::uint64_t kMaxStandardInputBytes = std::uint64_t(4) << 30;

// stdin's bytes, read to its end on the first call. False with error set when stdin is a terminal,
// cannot be read, or holds more than kMaxStandardInputBytes.
bool ReadStandardInput(std::shared_ptr<const zel::RecycledMemory>& bytes, std::string& error);

// The name a message gives an input: "stdin" for "-", else the path.
std::string InputName(const std::string& path);

// SPDX-License-Identifier: BSD-3-Clause
#include "configuration.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <vector>

#include "orlfile.h"

namespace ociowrapper {
namespace {

// Far above any real configuration (the largest studio configurations are a few hundred KB).
constexpr std::uint64_t kMaxConfigurationBytes = std::uint64_t(16) << 20;

// Expects the negative errno value that ReadRegularFile returned, so the default case negates it
// again for strerror. The size limit is shifted back from bytes, so -EFBIG reads "larger than 16
// MiB".
std::string ReadFailure(int code) {
    switch (code) {
        case -EISDIR:
            return "it is a directory";
        case -EINVAL:
            return "it is not a regular file";
        case -EFBIG:
            return "it is larger than " + std::to_string(kMaxConfigurationBytes >> 20) + " MiB";
        default:
            return std::strerror(-code);
    }
}

// OpenColorIO resolves a configuration's relative search paths against its working folder, which
// it sets to the file's own folder when it opens the file itself.
std::string FolderOf(const std::string& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // When no absolute form can be had, the path is used as given; a bare file name then has an
    // empty parent folder.
    if (error) absolute = path;
    return absolute.parent_path().string();
}

}  // namespace

OCIO::ConstConfigRcPtr ReadConfiguration(const std::string& path, std::string& whyNot) {
    std::vector<std::uint8_t> bytes;
    const int read = ORL::ReadRegularFile(path, kMaxConfigurationBytes, bytes);
    if (read != 0) {
        whyNot = ReadFailure(read);
        return nullptr;
    }
    const std::string yaml(bytes.begin(), bytes.end());
    // Runs on the raw text before the parser sees it. The result is both flag and position: 0
    // means nothing was found, anything else is the line to report.
    if (const std::size_t line = FindYAMLAnchorOrAlias(yaml)) {
        whyNot = "it holds a YAML anchor or alias (line " + std::to_string(line) +
                 "), which configurations are not read with";
        return nullptr;
    }
    try {
        std::istringstream text(yaml);
        // CreateFromStream returns a const configuration, and a stream has no folder, so an
        // editable copy is needed to set one.
        OCIO::ConfigRcPtr config = OCIO::Config::CreateFromStream(text)->createEditableCopy();
        // Must come before FindUnsafeNamedFile below, which resolves relative search paths against
        // this folder.
        config->setWorkingDir(FolderOf(path).c_str());
        config->validate();
        const std::string cycle = FindReferenceCycle(*config);
        if (!cycle.empty()) {
            whyNot = "its references form a cycle: " + cycle;
            return nullptr;
        }
        const std::string unsafe = FindUnsafeNamedFile(*config);
        if (!unsafe.empty()) {
            whyNot = unsafe;
            return nullptr;
        }
        return config;
    } catch (const std::exception& e) {
        whyNot = e.what();
        return nullptr;
    }
}

}  // namespace ociowrapper

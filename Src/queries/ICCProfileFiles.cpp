// SPDX-License-Identifier: BSD-3-Clause
#include "CSC/ICCProfileFiles.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "ResultCodes.h"
#include "krow.h"
#include "orlfile.h"

namespace CSC {
namespace {

// Loads an ICC profile from disk and reads the description out of one. A file passes a
// size-limited read, a check for emptiness and an opening by the colour engine; the first stage to
// fail sets the message and a nonzero code, and the caller's colour space stays as it was.
// ReadFailure words the read's negative errno codes.
std::string ReadFailure(const std::string& shown, int code) {
    switch (code) {
        case -EISDIR:
            return shown + " is a directory, not an ICC profile";
        case -EINVAL:
            return shown + " is not a regular file (a device, a FIFO or a socket), so it is not read";
        case -EFBIG:
            // Shifting right by 20 turns bytes into whole MiB: 1048576 becomes 1.
            return shown + " is larger than " + std::to_string(kMaxICCProfileFileBytes >> 20) +
                   " MiB, too large for an ICC profile";
        default:
            return "cannot read " + shown + ": " + std::strerror(-code);
    }
}

}  // namespace

int ReadICCProfileFile(const std::string& utf8Path, zel::ColorSpace& colorSpace, std::string& message) {
    const std::string shown = "ICC profile '" + utf8Path + "'";
    std::vector<std::uint8_t> bytes;
    if (const int code = ORL::ReadRegularFile(utf8Path, kMaxICCProfileFileBytes, bytes); code != 0) {
        // An empty path gets its own wording, but the code returned is still the one from the
        // read.
        message = utf8Path.empty() ? std::string("an ICC profile needs a file name") : ReadFailure(shown, code);
        return code;
    }
    if (bytes.empty()) {
        message = shown + " is empty";
        return kResultBadArgument;
    }
    const zel::ColorSpace unopened = zel::ColorSpace::ICC(bytes.data(), bytes.size(), std::string());
    const std::shared_ptr<zel::ColorSpace> opened =
        KROW::KROProfileToColorSpace(KROW::GetKROProfileFromColorSpace(unopened));
    if (!opened) {
        message = shown + " is not an ICC profile the colour engine can use";
        return kResultBadArgument;
    }
    // Takes the space the engine gave back, not the raw wrapper around the file's bytes.
    colorSpace = *opened;
    return 0;
}

std::string ICCProfileDescription(const zel::ColorSpace& colorSpace) {
    const std::shared_ptr<zel::ColorSpace> opened =
        KROW::KROProfileToColorSpace(KROW::GetKROProfileFromColorSpace(colorSpace));
    // An empty string also stands for a profile that did not open.
    return opened ? opened->identifier : std::string();
}

}  // namespace CSC

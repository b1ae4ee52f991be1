// SPDX-License-Identifier: BSD-3-Clause
#include "orlfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ORL {

namespace {

int NegativeErrno() { return errno > 0 ? -errno : -EIO; }

// Unpaired surrogates have no UTF-8 spelling; the conversion would put U+FFFD in their place.
bool IsWellFormedUTF16(const zel::UTF16String& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
            ++i;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

}  // namespace

File::~File() { Close(); }

int File::Create(const zel::UTF16String& path, std::uint32_t access, std::uint32_t /*share*/, std::uint32_t creation,
                 std::uint32_t /*attributes*/, bool /*reserved*/) {
    Close();

    int flags = O_CLOEXEC;
    switch (access & (kAccessRead | kAccessWrite)) {
        case kAccessRead:
            flags |= O_RDONLY;
            break;
        case kAccessWrite:
            flags |= O_WRONLY;
            break;
        case kAccessRead | kAccessWrite:
            flags |= O_RDWR;
            break;
        default:
            return -EINVAL;
    }
    switch (creation) {
        case kCreateNew:
            flags |= O_CREAT | O_EXCL;
            break;
        case kCreateAlways:
            flags |= O_CREAT | O_TRUNC;
            break;
        case kOpenAlways:
            flags |= O_CREAT;
            break;
        case kOpenExisting:
            break;
        default:
            return -EINVAL;
    }
    // Truncation needs write access; POSIX leaves O_TRUNC with O_RDONLY undefined.
    if ((flags & O_TRUNC) && !(access & kAccessWrite)) return -EINVAL;

    // A replaced character would open, create or truncate another file than the one named.
    if (!IsWellFormedUTF16(path)) return -EINVAL;
    const zel::UTF8String narrow = zel::string::UTF16to8(path);
    if (narrow.empty()) return -ENOENT;
    // An embedded NUL would silently open a different, shorter path.
    if (narrow.find('\0') != zel::UTF8String::npos) return -EINVAL;

    int descriptor;
    do {
        descriptor = ::open(narrow.c_str(), flags, 0666);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) return NegativeErrno();

    // Directories open read-only on POSIX, but they are not files one can read or size.
    struct stat info {};
    if (::fstat(descriptor, &info) != 0 || S_ISDIR(info.st_mode)) {
        const int result = S_ISDIR(info.st_mode) ? -EISDIR : NegativeErrno();
        ::close(descriptor);
        return result;
    }
    descriptor_ = descriptor;
    return 0;
}

int File::Read(void* buffer, std::uint32_t count, std::uint32_t* bytesRead) {
    if (bytesRead) *bytesRead = 0;
    if (descriptor_ < 0) return -EBADF;
    if (!buffer && count > 0) return -EINVAL;
    auto* out = static_cast<unsigned char*>(buffer);
    std::uint32_t done = 0;
    while (done < count) {
        const ssize_t moved = ::read(descriptor_, out + done, count - done);
        if (moved < 0) {
            if (errno == EINTR) continue;
            if (bytesRead) *bytesRead = done;
            return NegativeErrno();
        }
        if (moved == 0) break;  // end of file
        done += static_cast<std::uint32_t>(moved);
    }
    if (bytesRead) *bytesRead = done;
    return 0;
}

int File::Write(const void* buffer, std::uint32_t count, std::uint32_t* bytesWritten) {
    if (bytesWritten) *bytesWritten = 0;
    if (descriptor_ < 0) return -EBADF;
    if (!buffer && count > 0) return -EINVAL;
    const auto* in = static_cast<const unsigned char*>(buffer);
    std::uint32_t done = 0;
    while (done < count) {
        const ssize_t moved = ::write(descriptor_, in + done, count - done);
        if (moved < 0) {
            if (errno == EINTR) continue;
            if (bytesWritten) *bytesWritten = done;
            return NegativeErrno();
        }
        if (moved == 0) {  // cannot make progress; report it rather than spin
            if (bytesWritten) *bytesWritten = done;
            return -EIO;
        }
        done += static_cast<std::uint32_t>(moved);
    }
    if (bytesWritten) *bytesWritten = done;
    return 0;
}

std::uint64_t File::SizeOnDisk() const {
    if (descriptor_ < 0) return 0;
    struct stat info {};
    if (::fstat(descriptor_, &info) != 0 || info.st_size < 0) return 0;
    return static_cast<std::uint64_t>(info.st_size);
}

void File::Close() {
    if (descriptor_ < 0) return;
    // Linux releases the descriptor even when close reports EINTR; retrying could close another.
    ::close(descriptor_);
    descriptor_ = -1;
}

int ReadRegularFile(const std::string& utf8Path, std::uint64_t maxBytes, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    if (utf8Path.empty() || utf8Path.find('\0') != std::string::npos) return -EINVAL;
    int descriptor;
    do {
        descriptor = ::open(utf8Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) return NegativeErrno();
    // Closed on every way out, also when the buffer cannot be had.
    struct Closer {
        int descriptor;
        ~Closer() { ::close(descriptor); }
    } closer{descriptor};

    int result = 0;
    struct stat info {};
    if (::fstat(descriptor, &info) != 0) {
        result = NegativeErrno();
    } else if (S_ISDIR(info.st_mode)) {
        result = -EISDIR;
    } else if (!S_ISREG(info.st_mode) || info.st_size < 0) {
        result = -EINVAL;
    } else if (static_cast<std::uint64_t>(info.st_size) > maxBytes) {
        result = -EFBIG;
    } else {
        bytes.resize(static_cast<std::size_t>(info.st_size));
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t moved = ::read(descriptor, bytes.data() + done, bytes.size() - done);
            if (moved < 0 && errno == EINTR) continue;
            if (moved < 0) {
                result = NegativeErrno();
                break;
            }
            if (moved == 0) break;  // shrank while being read: keep what is there
            done += static_cast<std::size_t>(moved);
        }
        bytes.resize(result == 0 ? done : 0);
    }
    return result;
}

}  // namespace ORL

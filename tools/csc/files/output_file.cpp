// SPDX-License-Identifier: BSD-3-Clause
#include "files/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "files/standard_streams.h"
#include "files/temporary_files.h"

namespace {

// Writes bytes to a path so that a regular file is either replaced whole or left alone. Open
// follows links, looks at what the path ends at and picks a kind: stdout, a stream written
// directly, or a temporary file in the target's directory. Write is the same for each kind, and
// Commit finishes by kind; without it, the destructor discards a temporary file. descriptor_ tells
// what is still owned: it goes back to -1 as soon as it is closed, so nothing is closed twice.
constexpr const char kTemporarySuffix[] = ".csc-XXXXXX";
constexpr int kMaxLinks = 40;  // as the kernel follows them (ELOOP beyond)

// Gives "a" for "a/b.png", "." for "b.png" and "/" for "/b.png"; the root is a case of its own
// because cutting before its slash would leave an empty path.
std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows links to the path they end at, which need not exist. False with errno set.
bool FollowLinks(std::string path, std::string& target, struct stat& status, bool& exists) {
    // The loop looks at up to 41 paths, so a chain of 40 links still reaches its end and a chain
    // of 41 fails with ELOOP.
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        if (lstat(path.c_str(), &status) != 0) {
            // A missing parent folder gives ENOENT too. It passes here as a file yet to be created
            // and comes to light when the temporary file cannot be made.
            if (errno != ENOENT) return false;
            exists = false;
            target = path;
            return true;
        }
        if (!S_ISLNK(status.st_mode)) {
            exists = true;
            target = path;
            return true;
        }
        // Some file systems report a link's size as 0, hence the fallback to PATH_MAX. readlink
        // adds no terminating null, so the string is built from the returned length.
        std::vector<char> link(std::size_t(status.st_size > 0 ? status.st_size : PATH_MAX) + 1);
        const ssize_t length = readlink(path.c_str(), link.data(), link.size());
        if (length < 0) return false;
        const std::string next(link.data(), std::size_t(length));
        // A relative link counts from the folder the link is in, not from the working directory:
        // out/a.png pointing to b.png leads to out/b.png.
        path = next.front() == '/' ? next : DirectoryOf(path) + "/" + next;
    }
    errno = ELOOP;
    return false;
}

// The mode bits a new file gets: read from the kernel, since umask() cannot be read without
// changing it, which would race with files being created on other threads.
mode_t NewFileMode() {
    // Worked out on the first call and kept, so a later change of the umask is not seen.
    static const mode_t mode = [] {
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line))
            if (line.compare(0, 6, "Umask:") == 0) return mode_t(0666 & ~std::stoul(line.substr(6), nullptr, 8));
        // Reached only when no Umask line could be read. The mask is then changed for a moment and
        // put back at once.
        const mode_t mask = umask(022);
        umask(mask);
        return mode_t(0666 & ~mask);
    }();
    return mode;
}

// ".NAME.csc-XXXXXX" beside target, NAME shortened so that the whole fits the folder's name limit.
std::string TemporaryNameBeside(const std::string& target) {
    const std::string directory = DirectoryOf(target);
    const long limit = pathconf(directory.c_str(), _PC_NAME_MAX);
    const std::size_t maxName = limit > 0 ? std::size_t(limit) : std::size_t(NAME_MAX);
    // The leading dot and the 11 characters of the suffix come off the limit; sizeof counts the
    // terminating null, hence its - 1. With a limit of 255, 243 bytes are left for the name.
    const std::size_t room = maxName - 1 - (sizeof kTemporarySuffix - 1);
    const std::string name = NameOf(target);
    return directory + "/." + name.substr(0, room) + kTemporarySuffix;
}

}  // namespace

// Stdout is not this object's to close. A descriptor still open on a temporary file means Commit
// did not get as far as closing it, so the file goes too.
OutputFile::~OutputFile() {
    if (kind_ == Kind::kStandardOutput || descriptor_ < 0) return;
    close(descriptor_);
    if (kind_ == Kind::kTemporary) temporary_files::Remove(destination_);
}

// Returns false so that a caller can set the error and leave in one statement.
bool OutputFile::Failed(const char* reason, std::string& error) const {
    error = "cannot write " + path_ + ": " + reason;
    return false;
}

// Reads errno as it stands, so no other call that may change it can come between the failure and
// this one.
bool OutputFile::FailedWithErrno(std::string& error) const { return Failed(std::strerror(errno), error); }

bool OutputFile::Open(const std::string& path, std::string& error) {
    path_ = path;
    if (path == kStandardStreamPath) {
        if (isatty(STDOUT_FILENO)) return Failed("stdout is a terminal; redirect it to a file or a pipe", error);
        kind_ = Kind::kStandardOutput;
        descriptor_ = STDOUT_FILENO;
        destination_ = target_ = path;
        return true;
    }
    struct stat status {};
    bool exists = false;
    // Must come before FollowLinks: lstat answers an empty path with ENOENT, which is taken there
    // for a new file.
    if (path.empty()) {
        errno = ENOENT;
        return FailedWithErrno(error);
    }
    if (!FollowLinks(path, target_, status, exists)) return FailedWithErrno(error);
    if (exists && S_ISDIR(status.st_mode)) {
        errno = EISDIR;
        return FailedWithErrno(error);
    }
    // These must be opened in place, since a rename would put a regular file where the device or
    // FIFO was.
    if (exists && (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode) || S_ISFIFO(status.st_mode))) {
        // Without O_CREAT, a device that has gone since the check is an error and no plain file
        // appears in its place. O_NOCTTY keeps a terminal from becoming the controlling one before
        // isatty can refuse it.
        descriptor_ = open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (descriptor_ < 0) return FailedWithErrno(error);
        if (isatty(descriptor_)) {
            close(descriptor_);
            // Without this the destructor would close the same number again, which by then could
            // belong to another file.
            descriptor_ = -1;
            return Failed("it is a terminal", error);
        }
        kind_ = Kind::kStream;
        destination_ = target_;
        return true;
    }
    if (exists && !S_ISREG(status.st_mode)) return Failed("it is a socket, not a file", error);
    // Made in the target's own folder because rename works only within one file system.
    std::string name = TemporaryNameBeside(target_);
    descriptor_ = temporary_files::Create(name);
    if (descriptor_ < 0) return FailedWithErrno(error);
    kind_ = Kind::kTemporary;
    destination_ = name;
    return true;
}

bool OutputFile::Write(const void* bytes, std::size_t size, std::string& error) {
    const auto* next = static_cast<const unsigned char*>(bytes);
    // write may take fewer bytes than asked: if it takes 4 of 10, the next round starts at byte 4
    // with 6 left. A signal before any byte was written only repeats the call.
    while (size > 0) {
        const ssize_t written = write(descriptor_, next, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            // A return of 0 sets no errno, so one is supplied for the message.
            if (written == 0) errno = EIO;
            return FailedWithErrno(error);
        }
        next += written;
        size -= std::size_t(written);
    }
    return true;
}

bool OutputFile::Commit(std::string& error) {
    switch (kind_) {
        case Kind::kNone:
            return Failed("it was not opened", error);
        case Kind::kStandardOutput:
            return true;
        case Kind::kStream: {
            // Some write errors show up only at close, so its result counts as part of the output.
            const int closed = close(descriptor_);
            descriptor_ = -1;
            return closed == 0 || FailedWithErrno(error);
        }
        case Kind::kTemporary:
            break;
    }
    // fchmod ignores the umask, which is why NewFileMode has already applied it. The sync comes
    // before the rename so that a crash cannot leave the final name on unwritten data. On failure
    // the descriptor stays open and the destructor cleans up.
    if (fchmod(descriptor_, NewFileMode()) != 0 || fsync(descriptor_) != 0) return FailedWithErrno(error);
    const int closed = close(descriptor_);
    descriptor_ = -1;
    if (closed != 0 || temporary_files::RenameInto(destination_, target_) != 0) {
        // Removing the file can change errno, and the message has to give the reason of the close
        // or rename that failed. The removal is done here because the destructor skips a closed
        // descriptor.
        const int saved = errno;
        temporary_files::Remove(destination_);
        errno = saved;
        return FailedWithErrno(error);
    }
    kind_ = Kind::kNone;
    return true;
}

bool WriteOutputFile(const std::string& path, const void* bytes, std::size_t size, std::string& error) {
    OutputFile file;
    // The first step that fails ends the chain with its error, and file's destructor then removes
    // what was begun.
    return file.Open(path, error) && file.Write(bytes, size, error) && file.Commit(error);
}

bool SameFile(const std::string& a, const std::string& b) {
    if (a == kStandardStreamPath || b == kStandardStreamPath) return false;
    struct stat first {
    }, second{};
    // stat follows links, and a device number and inode together identify a file, so two spellings
    // or hard links of one file match. If either path cannot be examined the answer is false.
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// SPDX-License-Identifier: BSD-3-Clause
#include "files/temporary_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>

namespace temporary_files {

namespace {

// Keeps one process-wide set of file names under a mutex and unlinks what is left in it when an
// interrupting signal arrives. The first call of Create, RenameInto or Remove builds the registry,
// which opens a pipe, starts the cleaner thread and installs the handlers. From then on a signal
// travels as one byte from the handler through the pipe to that thread, which removes the files
// and raises the signal again with its default action.
constexpr int kInterruptions[] = {SIGINT, SIGTERM, SIGHUP};

// Read end for Clean, write end for the handler, which can take no argument of its own and so
// finds it here.
int wakePipe[2] = {-1, -1};

void OnInterruption(int signal) {
    // write may change errno, and the interrupted code may be about to read it.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // Nothing else is safe here: the removal needs the lock, so the cleaner thread does it.
    [[maybe_unused]] const ssize_t written = write(wakePipe[1], &number, 1);
    errno = saved;
}

struct Registry {
    std::mutex lock;
    std::set<std::string> names;
    bool interrupted = false;

    // Runs on its own thread: waits for an interruption, removes the files, ends the process.
    [[noreturn]] void Clean() {
        unsigned char number = 0;
        // A read that fails or is cut short by a signal is simply tried again.
        while (read(wakePipe[0], &number, 1) != 1) {
        }
        {
            std::lock_guard<std::mutex> hold(lock);
            // Set under the lock, so a Create waiting for it fails afterwards instead of adding a
            // file nobody would remove.
            interrupted = true;
            for (const std::string& name : names) unlink(name.c_str());
            names.clear();
        }
        std::signal(number, SIG_DFL);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, number);
        // raise signals the calling thread, where a mask inherited from its creator could hold the
        // signal back.
        pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
        raise(number);
        std::_Exit(128 + number);  // the signal's default action ends the process before this
    }
};

// Never destroyed: the cleaner may run while the process exits.
Registry& TheRegistry() {
    static Registry* const registry = [] {
        auto* made = new Registry;
        // The pipe and its reader come before the handlers, which write to it. Without a pipe no
        // handler is installed and the signals keep their action.
        if (pipe2(wakePipe, O_CLOEXEC) == 0) {
            std::thread([made] { made->Clean(); }).detach();
            for (const int signal : kInterruptions) {
                struct sigaction previous {};
                sigaction(signal, nullptr, &previous);
                if (previous.sa_handler == SIG_IGN) continue;
                struct sigaction action {};
                action.sa_handler = OnInterruption;
                sigemptyset(&action.sa_mask);
                action.sa_flags = SA_RESTART;
                sigaction(signal, &action, nullptr);
            }
        }
        return made;
    }();
    return *registry;
}

}  // namespace

int Create(std::string& name) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> hold(registry.lock);
    if (registry.interrupted) {
        errno = EINTR;
        return -1;
    }
    // mkostemp fills in the name in place, so the name can be registered only afterwards.
    const int descriptor = mkostemp(name.data(), O_CLOEXEC);
    if (descriptor >= 0) registry.names.insert(name);
    return descriptor;
}

int RenameInto(const std::string& name, const std::string& target) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> hold(registry.lock);
    if (registry.interrupted) {
        errno = EINTR;
        return -1;
    }
    if (rename(name.c_str(), target.c_str()) != 0) return -1;
    registry.names.erase(name);
    return 0;
}

void Remove(const std::string& name) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> hold(registry.lock);
    // A name already renamed or removed is no longer in the set, and nothing is unlinked for it.
    if (registry.names.erase(name)) unlink(name.c_str());
}

}  // namespace temporary_files

// SPDX-License-Identifier: BSD-3-Clause
// csc: colour-space conversion from the command line, on the library's exported API.
// One file per subcommand in commands/; this file only dispatches.
#include <malloc.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "CSC/CSC.h"
#include "arguments/arguments.h"
#include "commands/commands.h"
#include "output/invocation.h"
#include "output/output.h"
#include "output/usage.h"

namespace {

constexpr int kMmapThresholdBytes = 128 * 1024;  // glibc's own starting value

int UsageProblem(const std::string& problem, const Command* command) {
    Fail(problem);
    command ? PrintCommandUsage(stderr, *command) : PrintUsage(stderr);
    return kExitUsage;
}

int Run(int argc, char** argv) {
    // Must come before argv[1] is read as a string.
    if (argc < 2) return UsageProblem("which command?", nullptr);
    const std::string first = argv[1];
    if (first == "--help" || first == "-h" || first == "help") {
        PrintUsage(stdout);
        return 0;
    }
    if (first == "--version") {
        std::printf("csc %s\n", CSC_VERSION);
        return 0;
    }
    const Command* command = FindCommand(first);
    if (!command) return UsageProblem("unknown command " + first, nullptr);
    try {
        // Skips the program name and the command name: "csc info a.png" has argc 3 and leaves one
        // argument.
        const Arguments arguments(command->options, argc - 2, argv + 2);
        if (arguments.WantsHelp()) {
            PrintCommandUsage(stdout, *command);
            return 0;
        }
        // Runs inside the try because a command can throw UsageError too, as
        // MeasurementFromArguments does for --white. It then ends with that command's usage and
        // kExitUsage, not with the kExitError that main gives other exceptions.
        return command->run(arguments);
    } catch (const UsageError& problem) {
        return UsageProblem(problem.what(), command);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The "Creator" of the PNG files the tool writes.
    zel::config::SetClientName(u"csc " CSC_VERSION);
    SetInvocation(argc > 0 ? argv[0] : nullptr);
    // A reader that goes away (a closed pipe, a FIFO's reader) is a write error with a message, not
    // a silent death halfway through a batch.
    std::signal(SIGPIPE, SIG_IGN);
    // Large buffers (file bytes, encoded PNG data) straight from the kernel and back to it when
    // freed. glibc otherwise raises this threshold after the first large free, and a batch's later
    // buffers then stay behind in the worker threads' arenas.
    mallopt(M_MMAP_THRESHOLD, kMmapThresholdBytes);
    // Whatever escapes a command (a platform exception, memory running out) is reported, not an abort.
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        return Fail("out of memory: the image or the work asked of it needs more memory than this process may have");
    } catch (const std::exception& failure) {
        return Fail(failure.what());
    } catch (...) {
        return Fail("unexpected failure");
    }
}

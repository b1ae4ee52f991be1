// SPDX-License-Identifier: BSD-3-Clause
// The csc tool as a child process the test can signal, feed and watch: started with its streams
// where the test wants them, or on a pseudo-terminal, as a user at a terminal runs it.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace tool_process {

struct Streams {
    std::string in = "/dev/null";  // files the child's stdin, stdout and stderr are opened on
    std::string out = "/dev/null";
    std::string err = "/dev/null";
};

inline std::vector<char*> Argv(const std::string& program, std::vector<std::string>& arguments) {
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    return argv;
}

// Starts the tool; -1 when it cannot be started.
inline pid_t Start(std::vector<std::string> arguments, const Streams& streams = {}) {
    const std::vector<char*> argv = Argv(CSC_TOOL_PATH, arguments);
    const pid_t pid = fork();
    if (pid != 0) return pid;
    const int in = open(streams.in.c_str(), O_RDONLY);
    const int out = open(streams.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(streams.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
    execv(argv[0], argv.data());
    _exit(127);
}

// The child's wait status; it is killed when it has not ended within the time.
inline int Wait(pid_t pid, std::chrono::seconds limit = std::chrono::seconds(30)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        usleep(1000);
    }
    return status;
}

struct TerminalRun {
    int status = -1;     // the exit status, -1 when it did not exit normally
    std::string screen;  // everything written to the terminal, stdout and stderr together
};

// Runs the tool with stdin, stdout and stderr on one pseudo-terminal.
inline TerminalRun RunInTerminal(std::vector<std::string> arguments) {
    const std::vector<char*> argv = Argv(CSC_TOOL_PATH, arguments);
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        execv(argv[0], argv.data());
        _exit(127);
    }
    TerminalRun run;
    if (pid < 0) return run;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    char buffer[4096];
    while (std::chrono::steady_clock::now() < end) {
        pollfd ready{master, POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0) continue;
        const ssize_t got = read(master, buffer, sizeof buffer);
        if (got <= 0) break;  // EIO once the child has closed the terminal
        run.screen.append(buffer, std::size_t(got));
    }
    close(master);
    const int status = Wait(pid, std::chrono::seconds(5));
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace tool_process

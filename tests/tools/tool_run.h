// SPDX-License-Identifier: BSD-3-Clause
// Runs the csc tool as a user runs it, with its output and exit status captured.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tool_run {

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string Quote(const std::string& argument) {
    std::string quoted = "'";
    for (char c : argument) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

inline std::string ReadAll(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs the tool with its output captured, with environment settings ("NAME=value") before it and
// the words of a wrapper command (such as prlimit and its limits) around it; status is its exit
// status. A run that hangs is killed after 30 seconds (status 137).
inline ToolRun Csc(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {},
                   const std::vector<std::string>& wrapper = {}) {
    char directory[] = "/tmp/csc_tool_test.XXXXXX";
    if (!mkdtemp(directory)) return {};
    const std::string out = std::string(directory) + "/out", err = std::string(directory) + "/err";
    std::string command = "env";
    for (const auto& setting : environment) command += " " + Quote(setting);
    command += " timeout -s KILL 30";
    for (const auto& word : wrapper) command += " " + Quote(word);
    command += " " + Quote(CSC_TOOL_PATH);
    for (const auto& argument : arguments) command += " " + Quote(argument);
    command += " >" + out + " 2>" + err;
    const int raw = std::system(command.c_str());
    ToolRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = ReadAll(out);
    run.err = ReadAll(err);
    std::remove(out.c_str());
    std::remove(err.c_str());
    rmdir(directory);
    return run;
}

inline std::string Shown(const std::vector<std::string>& arguments) {
    std::string shown = "csc";
    for (const auto& argument : arguments) shown += " " + Quote(argument);
    return shown;
}

inline std::vector<double> Numbers(const std::string& line) {
    std::istringstream fields(line);
    std::vector<double> values;
    double value;
    while (fields >> value) values.push_back(value);
    return values;
}

}  // namespace tool_run

// csc: colour-space conversion from the command line, on the library's exported API.
// One file per subcommand in commands/; this file only dispatches.
#include <cstdio>
#include <exception>
#include <string>

#include "arguments/arguments.h"
#include "arguments/conversion_arguments.h"
#include "commands/commands.h"
#include "output/output.h"

namespace {

const Command* const kCommands[] = {
    &kNamesCommand, &kPixelCommand, &kConvertCommand, &kInfoCommand, &kITPCommand, &kDeltaITPCommand, &kDemoCommand,
};

const Command* FindCommand(const std::string& name) {
    for (const Command* command : kCommands)
        if (name == command->name) return command;
    return nullptr;
}

void PrintCommand(std::FILE* stream, const Command& command) {
    std::fprintf(stream, "  csc %s\n%s", command.synopsis, command.description);
}

void PrintUsage(std::FILE* stream) {
    std::fputs("usage:\n", stream);
    for (const Command* command : kCommands) PrintCommand(stream, *command);
    std::fputs("  csc --help | csc COMMAND --help | csc --version\n\n", stream);
    std::fputs(kColorSpaceHelp, stream);
}

void PrintCommandUsage(std::FILE* stream, const Command& command) {
    std::fputs("usage:\n", stream);
    PrintCommand(stream, command);
    if (command.takesColorSpaces) std::fprintf(stream, "\n%s", kColorSpaceHelp);
}

int UsageProblem(const std::string& problem, const Command* command) {
    std::fprintf(stderr, "csc: %s\n", problem.c_str());
    command ? PrintCommandUsage(stderr, *command) : PrintUsage(stderr);
    return kExitUsage;
}

int Run(int argc, char** argv) {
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
        const Arguments arguments(command->options, argc - 2, argv + 2);
        if (arguments.WantsHelp()) {
            PrintCommandUsage(stdout, *command);
            return 0;
        }
        return command->run(arguments);
    } catch (const UsageError& problem) {
        return UsageProblem(problem.what(), command);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The "Creator" of the PNG files the tool writes.
    zel::config::SetClientName(u"csc " CSC_VERSION);
    // Whatever escapes a command (a platform exception, memory running out) is reported, not an abort.
    try {
        return Run(argc, argv);
    } catch (const std::exception& failure) {
        return Fail(failure.what());
    } catch (...) {
        return Fail("unexpected failure");
    }
}

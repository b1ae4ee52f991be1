// SPDX-License-Identifier: BSD-3-Clause
// The bash completion and the manual page the build makes from the tool's command table: the
// completion run in bash as it completes a line, the page rendered by man.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "support/scratch_directory.h"
#include "tools/tool_run.h"

namespace {

using namespace tool_run;

// Runs the generated shell files through the programs that consume them and inspects the text that
// comes back. Complete builds a bash script that sets the COMP_ variables, calls the completion
// function directly and prints COMPREPLY one entry per line, so no interactive shell is needed.
// Shell runs that script, and the man commands too, through popen. The page test then takes each
// command's options from its own help output and looks for them in the rendered page.
constexpr char kBashCompletion[] = "/usr/share/bash-completion/bash_completion";

// The output of a shell command line, and its status.
std::string Shell(const std::string& command, int& status) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    // When popen fails, status keeps the caller's value; both callers start it at -1, so their
    // check for 0 fails.
    if (!pipe) return out;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
    // This is a wait status, not an exit code: 0 still means success, but an exit with 1 arrives
    // as 256.
    status = pclose(pipe);
    return out;
}

// What the completion offers for the last word, with COMP_WORDS split as readline splits them (a
// colon is a word of its own) and bash-completion's helpers loaded when they are installed.
std::set<std::string> Complete(std::vector<std::string> words) {
    // Bash puts the command itself in COMP_WORDS[0], so the words under test start at index 1.
    words.insert(words.begin(), CSC_TOOL_PATH);
    std::string array, line;
    for (std::size_t i = 0; i < words.size(); ++i) {
        array += " " + Quote(words[i]);
        // No space goes around a colon, so the line reads as it was typed: the words ocio, : and
        // ACES become ocio:ACES.
        const bool joined = i > 0 && (words[i] == ":" || words[i - 1] == ":");
        line += (i == 0 || joined ? "" : " ") + words[i];
    }
    std::string script;
    if (access(kBashCompletion, R_OK) == 0) script += "source " + std::string(kBashCompletion) + "\n";
    script += "source " + Quote(CSC_COMPLETION_FILE) + "\n";
    script += "COMP_WORDS=(" + array + ")\nCOMP_CWORD=" + std::to_string(words.size() - 1) +
              "\nCOMP_LINE=" + Quote(line) + "\nCOMP_POINT=${#COMP_LINE}\n_csc\nprintf '%s\\n' \"${COMPREPLY[@]}\"\n";
    int status = -1;
    const std::string out = Shell("bash --norc --noprofile -c " + Quote(script), status);
    EXPECT_EQ(status, 0) << script;
    std::set<std::string> offered;
    std::size_t start = 0;
    // With an empty COMPREPLY, printf still prints one newline; skipping empty lines turns that
    // into an empty set. The set also ignores order and repeats.
    for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
        if (end > start) offered.insert(out.substr(start, end - start));
    return offered;
}

TEST(CscShellFiles, CompletionOffersCommandsOptionsAndValues) {
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.ok());
    // Both names start with "fo", which shows that --out-dir offers only the folder while info
    // offers the file as well.
    scratch.Directory("folder");
    scratch.Write("fo.png", std::string("x"));
    const struct {
        std::vector<std::string> words;
        std::set<std::string> offered;
    } cases[] = {
        {{"pi"}, {"pixel"}},
        {{"--"}, {"--help", "--version"}},
        {{"convert", "--j"}, {"--jobs", "--json"}},
        {{"names", "--"}, {"--aliases", "--ocio", "--json", "--help", "--quiet"}},
        {{"pixel", "--codes", ""}, {"8", "10", "12"}},
        {{"convert", "--compression", "f"}, {"fast"}},
        {{"pixel", "--from", "\"BT.2020 R"}, {"BT.2020 RGB Full", "BT.2020 RGB"}},
        {{"pixel", "--to", "Rec.20"}, {"Rec.2020"}},
        {{"pixel", "--to", "DCDM"}, {"DCDM X'Y'Z'"}},
        {{"pixel", "--from", "ic"}, {"icc:", "icc-equivalent:"}},
        {{"pixel", "--display", "sRGB", "--view", ""}, {"ACES 1.0 - SDR Video", "Un-tone-mapped", "Raw"}},
        {{"convert", "--out-dir", scratch.Path("fo")}, {scratch.Path("folder")}},
        {{"info", scratch.Path("fo")}, {scratch.Path("folder"), scratch.Path("fo.png")}},
        {{"info", "--", "--"}, {}},
        {{"pixel", "--white", ""}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Shown(c.words));
        EXPECT_EQ(Complete(c.words), c.offered);
    }
    // GTEST_SKIP returns from the test, so the cases that depend on the colon split have to stay
    // last.
    if (access(kBashCompletion, R_OK) != 0) GTEST_SKIP() << "bash-completion, which splits words at colons, is missing";
    // Readline replaces what follows the colon, so that is what is offered.
    EXPECT_EQ(Complete({"pixel", "--from", "ocio", ":", "ACES"}),
              (std::set<std::string>{"ACES2065-1", "ACEScg", "ACEScct", "ACEScc"}));
    EXPECT_EQ(Complete({"pixel", "--from", "icc-equivalent", ":", "sR"}),
              (std::set<std::string>{"sRGB", "sRGB IEC 61966-2-1"}));
}

TEST(CscShellFiles, TheManualPageRenders) {
    int status = -1;
    // The first run sends stderr to the pipe before discarding stdout, so only its warnings are
    // captured. The echo then separates them from the page.
    const std::string page =
        Shell("LC_ALL=C MANWIDTH=200 man --warnings -l " + Quote(CSC_MAN_PAGE_FILE) +
                  " 2>&1 >/dev/null; echo; LC_ALL=C MANWIDTH=200 man -l " + Quote(CSC_MAN_PAGE_FILE),
              status);
    EXPECT_EQ(status, 0);
    // Without warnings the output begins with echo's newline and the page header. Searching
    // backwards from position 0 matches only there, so any warning text in front fails the check.
    EXPECT_EQ(page.rfind("\nCSC(1)", 0), 0u) << "warnings: " << page.substr(0, page.find("CSC(1)"));
    for (const char* text : {"NAME", "csc - convert images and pixels between colour spaces", "SYNOPSIS", "COMMANDS",
                             "COMMON OPTIONS", "COLOUR SPACES", "EXIT STATUS", "ENVIRONMENT"})
        EXPECT_NE(page.find(text), std::string::npos) << text;
    // Every command and every option of the help is on the page.
    for (const char* command : {"names", "pixel", "convert", "info", "itp", "delta-itp", "demo"}) {
        const std::string help = Csc({command, "--help"}).out;
        EXPECT_NE(page.find(std::string("csc ") + command), std::string::npos) << command;
        // The heading's closing newline stays in the substring, so the first option matches "\n
        // --" too. Help without this heading would make substr throw.
        const std::string options = help.substr(help.find("\noptions:\n"));
        for (std::size_t at = options.find("\n  --"); at != std::string::npos; at = options.find("\n  --", at + 1)) {
            // The match begins at the newline, so at + 3 is the first dash: "\n  --white N" yields
            // "--white".
            const std::string option = options.substr(at + 3, options.find_first_of(" \n", at + 3) - at - 3);
            EXPECT_NE(page.find(option), std::string::npos) << command << " " << option;
        }
    }
}

}  // namespace

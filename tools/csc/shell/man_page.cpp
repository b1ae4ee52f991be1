// SPDX-License-Identifier: BSD-3-Clause
#include "shell/man_page.h"

#include <sstream>

#include "arguments/common_options.h"
#include "arguments/conversion_arguments.h"
#include "commands/commands.h"
#include "output/output.h"
#include "output/usage.h"

namespace {

// Text as roff prints it: backslashes escaped, hyphens as minus signs (so options copy and paste),
// and a line that would start with a control character guarded.
std::string Roff(const std::string& text) {
    std::string out;
    // Starts true because callers put the result at the start of an output line. A leading ".png"
    // becomes "\&.png", which roff prints as text instead of reading it as a request; the dot in
    // "a.png" stays as it is.
    bool lineStart = true;
    for (const char c : text) {
        if (lineStart && (c == '.' || c == '\'')) out += "\\&";
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            out += "\\-";
        } else {
            out += c;
        }
        // A copied newline arms the guard again, so every line of a multi-line text is protected,
        // not just the first.
        lineStart = c == '\n';
    }
    return out;
}

// The help's description, indented for a terminal, as one paragraph.
std::string Paragraph(const std::string& description) {
    std::istringstream lines(description);
    std::string line, paragraph;
    while (std::getline(lines, line)) {
        const std::size_t start = line.find_first_not_of(' ');
        // Blank lines are dropped, so separate paragraphs of the help run together; without this
        // check substr would throw on npos.
        if (start == std::string::npos) continue;
        paragraph += (paragraph.empty() ? "" : " ") + line.substr(start);
    }
    return paragraph;
}

// The command's synopsis for a no-fill block: each form of the command ("csc ...") at the margin,
// its continued lines indented.
std::string Synopsis(const Command& command) {
    // The table's synopsis omits "csc " from its first form only. "a B\n  [-c]\ncsc a D" gives
    // "csc a B", an indented "[\-c]" and "csc a D".
    std::istringstream lines(std::string("csc ") + command.synopsis);
    std::string line, synopsis;
    while (std::getline(lines, line)) {
        const std::size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos) continue;
        const std::string text = line.substr(start);
        synopsis += (text.compare(0, 4, "csc ") == 0 ? "" : "    ") + Roff(text) + "\n";
    }
    return synopsis;
}

// Each option is a .TP entry: the .B line right after it is the tag and the help below is the
// indented body. The words of a choice follow in brackets unless the string is empty.
void Options(std::ostringstream& page, const OptionList& options) {
    for (const Option& option : options) {
        page << ".TP\n.B " << Roff(OptionSynopsis(option)) << "\n" << Roff(option.help) << "\n";
        if (option.kind == ValueKind::kChoice && *option.choices) page << "(" << Roff(option.choices) << ")\n";
    }
}

}  // namespace

// The page is built in order in one stream. Roff sees a macro only at the start of a line, so each
// piece must end with a newline before the next macro.
std::string ManPage() {
    std::ostringstream page;
    page << ".TH CSC 1 \"\" \"csc " << CSC_VERSION << "\" \"User Commands\"\n";
    page << ".SH NAME\ncsc \\- convert images and pixels between colour spaces\n";
    page << ".SH SYNOPSIS\n.nf\n";
    // Synopsis has already escaped its text; a second pass through Roff would turn "\-" into
    // "\e\-" and print the backslash.
    for (const Command* command : Commands()) page << Synopsis(*command);
    page << "csc \\-\\-help | csc COMMAND \\-\\-help | csc \\-\\-version\n.fi\n";
    page << ".SH DESCRIPTION\n"
         << Roff(
                "csc converts PNG files and single pixels between colour spaces (predefined model spaces, ICC "
                "profiles and OpenColorIO colour spaces), measures Delta E ITP, and reports what an image file "
                "holds. Each command below has its own options; every command also takes the common options.")
         << "\n";
    page << ".SH COMMANDS\n";
    for (const Command* command : Commands()) {
        page << ".SS " << Roff(command->name) << "\n.nf\n"
             << Synopsis(*command) << ".fi\n.PP\n"
             << Roff(Paragraph(command->description)) << "\n";
        // Skips the heading together with the .RS and .RE pair, which must stay balanced or later
        // sections would be indented.
        if (command->options.count == 0) continue;
        page << ".PP\nOptions:\n.RS\n";
        Options(page, command->options);
        page << ".RE\n";
    }
    page << ".SH COMMON OPTIONS\n";
    Options(page, kCommonOptions);
    // The help text must end with a newline, or .fi would be printed as text and no-fill mode
    // would stay on.
    page << ".SH COLOUR SPACES\n.nf\n" << Roff(kColorSpaceHelp) << ".fi\n";
    page << ".SH EXIT STATUS\n.TP\n0\nsuccess\n.TP\n"
         << kExitError << "\na failure, with a message on stderr (in a batch: any file failed)\n.TP\n"
         << kExitUsage << "\na command line that does not fit, with the usage\n.TP\n"
         << kExitAboveThreshold << "\n"
         << Roff("delta-itp: the maximum is above --fail-above") << "\n";
    page << ".SH ENVIRONMENT\n.TP\n.B OCIO\n"
         << Roff(
                "the OpenColorIO configuration that ocio: names and the ACEScg alias refer to; without it, the "
                "configuration installed with the library")
         << "\n";
    page << ".SH SEE ALSO\n"
         << Roff("csc names --aliases, csc names --ocio; the README installed with the library") << "\n";
    return page.str();
}

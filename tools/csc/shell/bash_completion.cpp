// SPDX-License-Identifier: BSD-3-Clause
#include "shell/bash_completion.h"

#include <cctype>
#include <cstring>

#include "CSC/CSC.h"
#include "arguments/common_options.h"
#include "commands/commands.h"

namespace {

// The helpers every command's completion uses. Values are matched and given unquoted, with
// "filenames" so that readline quotes what it inserts ("BT.2020 RGB Full" has blanks); a value
// with a colon ("icc:", "ocio:") has its part up to the colon trimmed when bash-completion's
// helpers split words at colons.
constexpr char kHelpers[] = R"SH(_csc_reply() {
    local IFS=$'\n'
    COMPREPLY=($(compgen "$@"))
    compopt -o filenames 2>/dev/null
}

_csc_trim_colons() {
    declare -F __ltrim_colon_completions >/dev/null && __ltrim_colon_completions "$1"
}

_csc_ocio_names() {
    local line section= display=
    while IFS= read -r line; do
        case $line in
            "colour spaces:") section=spaces ;;
            "displays and views"*) section=displays ;;
            "  ocio:"*) [[ $section == spaces && $1 == spaces ]] && printf '%q\n' "${line#  ocio:}" ;;
            "    "*) [[ $section == displays && $1 == views && $display == "$2" ]] && printf '%q\n' "${line#    }" ;;
            "  "*) display=${line#  }; [[ $section == displays && $1 == displays ]] && printf '%q\n' "$display" ;;
        esac
    done < <("$_csc_tool" names --ocio 2>/dev/null)
}

_csc_spaces() {
    local cur=$1
    case $cur in
        icc:*) _csc_reply -P icc: -f -- "${cur#icc:}" ;;
        icc-equivalent:*) _csc_reply -P icc-equivalent: -W "$_csc_space_names" -- "${cur#icc-equivalent:}" ;;
        ocio:*) _csc_reply -P ocio: -W "$(_csc_ocio_names spaces)" -- "${cur#ocio:}" ;;
        *) _csc_reply -W "$_csc_space_names"$'\n'"icc:"$'\n'"icc-equivalent:"$'\n'"ocio:" -- "$cur"
           [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *: ]] && compopt -o nospace 2>/dev/null ;;
    esac
    _csc_trim_colons "$cur"
}

# The value of an option given earlier on the line.
_csc_given() {
    local i
    for ((i = 2; i < cword - 1; i++)); do [[ ${words[i]} == "$1" ]] && { printf '%s' "${words[i + 1]}"; return; }; done
}
)SH";

// Makes one single-quoted shell word, in which $, backslashes and newlines stay literal. An
// apostrophe closes the quotes, is added escaped, and reopens them: it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// A word as compgen -W takes it: the list goes through quote removal, so a name's apostrophes,
// quotes and blanks are escaped.
std::string Escaped(const std::string& word) {
    std::string escaped;
    for (const char c : word) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && !std::strchr("._-/+,:@%", c)) escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// A word list for compgen -W under _csc_reply, which splits at newlines: words given blank-separated.
std::string Words(const std::string& blankSeparated) {
    // Every blank becomes a separator, so this suits only words without blanks, such as command
    // and option names. Colour space names go through Escaped instead and are joined with
    // newlines.
    std::string words = blankSeparated;
    for (char& c : words)
        if (c == ' ') c = '\n';
    return Quoted(words);
}

// A value's completion, as the body of a case branch.
std::string ValueCompletion(const Option& option) {
    // The returned text is shell code: $cur and the $(...) parts are expanded when the user
    // presses Tab, not when the script is made. Only the choices are fixed in the script.
    switch (option.kind) {
        case ValueKind::kFile:
            return "_csc_reply -f -- \"$cur\"";
        case ValueKind::kDirectory:
            return "_csc_reply -d -- \"$cur\"";
        case ValueKind::kColorSpace:
            return "_csc_spaces \"$cur\"";
        case ValueKind::kChoice:
            return "_csc_reply -W " + Words(option.choices) + " -- \"$cur\"";
        case ValueKind::kOCIODisplay:
            return "_csc_reply -W \"$(_csc_ocio_names displays)\" -- \"$cur\"";
        case ValueKind::kOCIOView:
            // Views depend on the display, so the value of a --display given earlier on the line
            // is passed on. _csc_given reads words and cword, the locals of the _csc function that
            // calls it.
            return "_csc_reply -W \"$(_csc_ocio_names views \"$(_csc_given --display)\")\" -- \"$cur\"";
        case ValueKind::kText:
        case ValueKind::kNumber:
            break;
    }
    // Free text and numbers have nothing to suggest. The no-op is still needed, because a case
    // branch starting with "; return" would be a shell syntax error.
    return ":";
}

std::string OptionNames(const Command& command) {
    std::string names;
    for (const OptionList& list : {command.options, kCommonOptions})
        for (const Option& option : list) names += (names.empty() ? "" : " ") + std::string(option.name);
    return names;
}

// Builds one branch of the script's outer case, tried in this order: the value of the option
// before the cursor, then option names, then operands.
std::string CommandCompletion(const Command& command) {
    std::string branch = "        " + std::string(command.name) + ")\n            case $prev in\n";
    for (const Option& option : command.options) {
        // A flag gets no branch, so the word after it is completed as an option or operand. For
        // the others, the return keeps a value from also being completed as an operand.
        if (!option.takesValue) continue;
        branch += "                " + std::string(option.name) + ") " + ValueCompletion(option) + "; return ;;\n";
    }
    branch += "            esac\n";
    // Once "--" has been given, a word starting with a dash is an operand, so option names are no
    // longer offered.
    branch += "            if [[ $cur == -* && $operands == 0 ]]; then _csc_reply -W " + Words(OptionNames(command)) +
              " -- \"$cur\"; return; fi\n";
    // Operands have the same kinds as option values, so a nameless option carries the kind into
    // ValueCompletion. The name is not used there.
    Option operand{"", true};
    operand.kind = command.operands;
    branch += "            " + ValueCompletion(operand) + "\n            ;;\n";
    return branch;
}

}  // namespace

std::string BashCompletionScript() {
    std::string names;
    // Newlines separate the names because _csc_reply sets IFS to a newline alone; the escaped
    // blanks inside a name then do not split it.
    for (const std::string& name : zel::PredefinedColorSpaceNames()) names += Escaped(name) + "\n";
    for (const CSC::ColorSpaceAlias& alias : CSC::ColorSpaceAliases()) names += Escaped(alias.alias) + "\n";
    // Drops the newline after the last name; the two lists together must hold at least one name.
    names.pop_back();
    std::string commands;
    for (const Command* command : Commands()) commands += std::string(command->name) + " ";
    // The loop leaves a blank after each command, so these two join the same list, which is
    // offered for the first word only.
    commands += "--help --version";

    std::string script = "# bash completion for csc, made from the tool's command table by csc_shell_files.\n";
    // Names are escaped for compgen and then quoted as a whole for this assignment, so the shell
    // variable holds the escaped form that _csc_spaces passes to -W.
    script += "_csc_space_names=" + Quoted(names) + "\n\n";
    script += kHelpers;
    // "-n :" keeps a value such as icc:file in one word, which the prefix patterns in _csc_spaces
    // rely on. Clearing prev after "--" stops an operand that follows an option-like word from
    // being completed as its value.
    script += R"SH(
_csc() {
    local cur prev words cword
    if declare -F _init_completion >/dev/null; then
        _init_completion -n : || return
    else
        cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]} words=("${COMP_WORDS[@]}")
        cword=$COMP_CWORD
    fi
    local _csc_tool=${words[0]}
    if ((cword == 1)); then
        _csc_reply -W )SH" +
              Words(commands) + R"SH( -- "$cur"
        return
    fi
    # After "--" every word is an operand.
    local i operands=0
    for ((i = 2; i < cword; i++)); do [[ ${words[i]} == -- ]] && operands=1; done
    ((operands)) && prev=
    case ${words[1]} in
)SH";
    // The text so far ends inside an open case on the command word; each command adds its branch,
    // and the next line closes the case and the function before registering it.
    for (const Command* command : Commands()) script += CommandCompletion(*command);
    script += "    esac\n}\ncomplete -F _csc csc\n";
    return script;
}

// SPDX-License-Identifier: BSD-3-Clause
// The search for YAML anchors and aliases in a configuration's text, before OpenColorIO parses it.
// Enough of YAML's lexical structure to tell where a node may begin: quoted scalars (which may run
// over lines), block scalars (every more indented line after '|' or '>'), comments, flow
// collections and tags. Anything that looks like an anchor where a node begins counts as one, so
// a doubtful text is refused rather than parsed.
#include <cstring>

#include "yaml_anchors.h"

namespace ociowrapper {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool IsFlowIndicator(char c) { return c == ',' || c == '[' || c == ']' || c == '{' || c == '}'; }

}  // namespace

std::size_t FindYAMLAnchorOrAlias(const std::string& text) {
    const std::size_t size = text.size();
    char quote = 0;         // inside a quoted scalar: its quote character
    int flowDepth = 0;      // inside [ ] or { }
    long blockIndent = -1;  // inside a block scalar: it holds the lines indented more than this
    std::size_t line = 1;
    for (std::size_t start = 0; start < size; ++line) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = size;
        std::size_t first = start;
        while (first < end && IsBlank(text[first])) ++first;
        const long indent = long(first - start);
        if (blockIndent >= 0) {
            if (first == end || indent > blockIndent) {
                start = end + 1;
                continue;
            }
            blockIndent = -1;
        }
        // A node may begin at the start of a line, unless a quoted scalar runs on from the last.
        bool nodeStart = quote == 0;
        for (std::size_t k = quote ? start : first; k < end;) {
            const char c = text[k];
            const char next = k + 1 < end ? text[k + 1] : '\n';
            if (quote) {
                if (quote == '"' && c == '\\') {
                    k += 2;
                } else if (c == quote && quote == '\'' && next == '\'') {
                    k += 2;
                } else {
                    if (c == quote) quote = 0;
                    ++k;
                }
                continue;
            }
            if (nodeStart) {
                if (IsBlank(c)) {
                    ++k;
                } else if (c == '#') {
                    break;  // a comment to the end of the line
                } else if (c == '&' || c == '*') {
                    return line;
                } else if (c == '!') {
                    while (k < end && !IsBlank(text[k]) && !IsFlowIndicator(text[k])) ++k;  // a tag
                } else if ((c == '-' || c == '?') && (IsBlank(next) || next == '\n')) {
                    ++k;  // a sequence entry or a complex key: the node follows
                } else if (c == '[' || c == '{') {
                    ++flowDepth;
                    ++k;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                    nodeStart = false;
                    ++k;
                } else if ((c == '|' || c == '>') && flowDepth == 0) {
                    blockIndent = indent;  // the rest of the line is the block scalar's header
                    break;
                } else {
                    nodeStart = false;  // a plain scalar or an indicator, read on below
                }
                continue;
            }
            if (c == '#' && IsBlank(text[k - 1])) break;
            if (c == ':' && (IsBlank(next) || next == '\n' || (flowDepth > 0 && IsFlowIndicator(next)))) {
                nodeStart = true;
            } else if (flowDepth > 0 && c == ',') {
                nodeStart = true;
            } else if (flowDepth > 0 && (c == ']' || c == '}')) {
                --flowDepth;
            } else if (flowDepth > 0 && (c == '[' || c == '{')) {
                ++flowDepth;
                nodeStart = true;
            }
            ++k;
        }
        start = end + 1;
    }
    return 0;
}

}  // namespace ociowrapper

// SPDX-License-Identifier: BSD-3-Clause
// YAML anchors and aliases in a configuration's text, found before OpenColorIO parses it.
#pragma once

#include <cstddef>
#include <string>

namespace ociowrapper {

// The line (from 1) of the first YAML anchor (&name) or alias (*name) in a configuration's text;
// 0 when there is none. Each alias stands for the whole node it names, so a kilobyte of nested
// aliases unfolds into billions of nodes as OpenColorIO reads them; configurations have no use for
// them, so they are refused before OpenColorIO parses the text. Quoted and block scalars,
// comments and '&' or '*' inside plain words are text, not anchors.
std::size_t FindYAMLAnchorOrAlias(const std::string& text);

}  // namespace ociowrapper

// SPDX-License-Identifier: BSD-3-Clause
// The wrapper's search for YAML anchors and aliases: where a node begins they are found, in any text
// of a scalar or comment they are not.
#include <gtest/gtest.h>

#include <string>

#include "wrapper/yaml_anchors.h"

namespace {

// One row of the table: a complete YAML text and the line on which the search must report its
// first anchor or alias. The name only labels a failure.
struct Case {
    const char* name;
    const char* text;
    std::size_t line;  // 0: none
};

// The rows up to "billion laughs" expect a match and the rest expect 0. Where a text holds several
// anchors and aliases, the first one decides: "billion laughs" has them on both lines and expects
// 1.
const Case kCases[] = {
    {"anchor and alias of a mapping value", "a: &x 1\nb: *x\n", 1},
    {"alias in a flow sequence", "a: [1, 2]\nb: [1, *x]\n", 2},
    {"alias first in a flow sequence", "b: [*x]\n", 1},
    {"alias in a flow mapping", "a: {src: ref, dst: *x}\n", 1},
    {"alias as a flow mapping key", "a: {*x : 1}\n", 1},
    {"anchor of a sequence entry", "list:\n  - &x {a: 1}\n", 2},
    {"anchor after a tag", "colorspaces:\n  - !<ColorSpace> &c\n    name: c\n", 2},
    {"alias after a secondary tag", "a: !!str *x\n", 1},
    {"alias as a complex key", "? *x\n: 1\n", 1},
    {"alias after a quoted scalar ran over lines", "a: \"one\n  *still text\"\nb: *x\n", 3},
    {"alias after a block scalar ended", "description: |\n  *bold*\nname: *x\n", 3},
    {"billion laughs", "l0: &l0 [x, x]\nl1: &l1 [*l0, *l0]\n", 1},
    {"ampersand inside a plain scalar", "name: ACES 1.1 - HDR Video (1000 nits & Rec.2020 lim)\n", 0},
    {"asterisks inside a plain scalar", "description: R&D *notes* a*b\n", 0},
    {"inside single quotes", "name: 'a & *b'\n", 0},
    {"doubled single quote", "name: 'it''s *x'\nother: y\n", 0},
    {"escaped double quote", "name: \"x\\\" *y &z\"\n", 0},
    {"quoted scalar over lines", "a: \"one\n  *two &three\"\n", 0},
    {"in a comment", "a: 1 # *x &y\n# &z\n  # *w\n", 0},
    {"hash inside a word is no comment", "a: b#c\n", 0},
    {"literal block scalar", "description: |\n  *bold* &amp\n\n  more *\nname: x\n", 0},
    {"folded block scalar with indicators", "d: >-\n    *x\n  - &y\nn: 1\n", 0},
    {"block scalar in a sequence", "- |\n  *a\n- b\n", 0},
    {"a whole configuration without either",
     "ocio_profile_version: 2.1\nroles:\n  default: ref\ncolorspaces:\n  - !<ColorSpace>\n    name: ref\n"
     "    description: |\n      The reference & more *\n    from_scene_reference: !<GroupTransform>\n"
     "      children: [!<MatrixTransform> {matrix: [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]}]\n",
     0},
};

TEST(YAMLAnchors, AreFoundWhereANodeBeginsAndNowhereElse) {
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch.
    for (const Case& c : kCases) EXPECT_EQ(ociowrapper::FindYAMLAnchorOrAlias(c.text), c.line) << c.name;
}

}  // namespace

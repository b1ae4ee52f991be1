// SPDX-License-Identifier: BSD-3-Clause
// Colour-space names as people write them: spellings and aliases that mean one predefined name,
// and the suggestions for those that mean none.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "CSC/CSC.h"

namespace {

// Sends loosely written colour-space names through CSC::LookUpColorSpaceName, which gives back a
// full name and the space it means. Predefined takes the exact query instead and serves as the
// reference: the space found for a spelling has to share its Guid. One test walks a table of
// spellings, the next goes through the library's own lists of names and aliases to show that none
// collide, and the last takes names that fail and checks what CSC::SuggestColorSpaceNames offers
// for them.
zel::ColorSpace Predefined(const std::string& name) {
    return CSC::ZELColorSpaceFromColorSpaceString(zel::string::UTF8to16(zel::UTF8String(name.data(), name.size())),
                                                  false);
}

TEST(ColorSpaceNameLookup, SpellingsAndAliasesMeanOneName) {
    // Spellings differ in case, spaces and punctuation, but some rows are real choices: "BT.2020"
    // means the full-range RGB name, while "BT.709" means itself, and "PQ" alone differs from
    // "Rec.2100 PQ".
    const struct {
        const char* spelling;
        const char* name;
    } cases[] = {
        {"BT.709", "BT.709"},
        {"bt.709", "BT.709"},
        {"BT709", "BT.709"},
        {"Rec.709", "BT.709"},
        {"rec709", "BT.709"},
        {"Rec. 709", "BT.709"},
        {"ITU-R BT.709", "BT.709"},
        {"Rec.2020", "BT.2020 RGB Full"},
        {"rec 2020", "BT.2020 RGB Full"},
        {"BT.2020", "BT.2020 RGB Full"},
        {"bt.2020 ncl", "BT.2020 NCL"},
        {"Rec.2020 RGB", "BT.2020 RGB"},
        {"linear rec.2020", "BT.2020 Linear RGB Full"},
        {"PQ", "BT.2100 PQ RGB Full"},
        {"st 2084", "BT.2100 PQ RGB Full"},
        {"SMPTE ST 2084", "BT.2100 PQ RGB Full"},
        {"Rec.2100 PQ", "BT.2100 PQ"},
        {"hlg", "BT.2100 HLG RGB Full"},
        {"Display P3", "Image P3"},
        {"P3-D65", "Image P3"},
        {"p3 d65", "Image P3"},
        {"SRGB", "sRGB"},
        {"canon log3/rec. 709", "Canon Log3/Rec. 709"},
        {"DCDM XYZ", "DCDM X'Y'Z'"},
        {"aces2065-1", "ACES"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spelling);
        // Declared anew for each row, so a result left from the row before cannot pass for this
        // one.
        std::string name;
        zel::ColorSpace colorSpace;
        ASSERT_TRUE(CSC::LookUpColorSpaceName(c.spelling, name, colorSpace));
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(colorSpace.ToGuid(), Predefined(c.name).ToGuid());
    }
    std::string name;
    zel::ColorSpace colorSpace;
    // Checked by its OpenColorIO fields, not against Predefined as the rows above are.
    ASSERT_TRUE(CSC::LookUpColorSpaceName("acescg", name, colorSpace));
    EXPECT_EQ(name, "ACEScg");
    EXPECT_TRUE(colorSpace.IsOCIO());
    EXPECT_EQ(colorSpace.ocioColorSpaceName, "ACEScg");
    // The query of the predefined names is as exact as it was.
    EXPECT_TRUE(Predefined("bt.709").empty());
}

TEST(ColorSpaceNameLookup, NoSpellingMeansTwoNames) {
    // Filled completely by the first loop, because the alias loop looks names up in it.
    std::set<std::string> names;
    for (const std::string& predefined : zel::PredefinedColorSpaceNames()) {
        std::string name;
        zel::ColorSpace colorSpace;
        ASSERT_TRUE(CSC::LookUpColorSpaceName(predefined, name, colorSpace)) << predefined;
        // If two predefined names compared equal, one of them would come back under the other's
        // name.
        EXPECT_EQ(name, predefined) << "two predefined names compare equal";
        names.insert(predefined);
    }
    std::set<std::string> aliases;
    for (const CSC::ColorSpaceAlias& alias : CSC::ColorSpaceAliases()) {
        SCOPED_TRACE(alias.alias);
        // insert reports false for a string already in the set, so an alias listed twice fails
        // here.
        EXPECT_TRUE(aliases.insert(alias.alias).second);
        // The flag has to be true exactly when the target is not predefined: for a target of
        // "BT.709" the count is 1, so it must be false.
        EXPECT_EQ(alias.ocio, names.count(alias.name) == 0) << "an alias names a predefined name or an OpenColorIO one";
        std::string name;
        zel::ColorSpace colorSpace;
        ASSERT_TRUE(CSC::LookUpColorSpaceName(alias.alias, name, colorSpace));
        EXPECT_EQ(name, alias.name) << "the alias compares equal to another name";
    }
}

TEST(ColorSpaceNameLookup, SuggestionsForSpellingsThatMeanNone) {
    const struct {
        const char* spelling;
        std::vector<std::string> first;  // the nearest suggestions, in order
    } cases[] = {
        {"BT.7090", {"BT.709"}},
        {"Rec.2021", {"BT.2020 RGB Full"}},
        {"BT.2020 RGB Ful", {"BT.2020 RGB Full"}},
        {"Sony S-Log3/S-Gamut", {"Sony S-Log3/S-Gamut3"}},
        {"S-Log2", {"Sony S-Log2/S-Gamut"}},
        {"ACEScgg", {"ACEScg"}},
        {"xyzzy", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spelling);
        std::string name;
        zel::ColorSpace colorSpace;
        EXPECT_FALSE(CSC::LookUpColorSpaceName(c.spelling, name, colorSpace));
        const std::vector<std::string> suggested = CSC::SuggestColorSpaceNames(c.spelling);
        // At most three suggestions, however many names are near.
        EXPECT_LE(suggested.size(), 3u);
        // Has to be an ASSERT: with fewer suggestions than expected, the range built next would
        // run past the end.
        ASSERT_GE(suggested.size(), c.first.size());
        // Compares only the leading part: "BT.7090" expects one name, so just the first suggestion
        // is checked and others may follow.
        EXPECT_EQ(std::vector<std::string>(suggested.begin(), suggested.begin() + std::ptrdiff_t(c.first.size())),
                  c.first);
        // An empty expectation matches any list in the comparison above, so "xyzzy" needs this
        // check to show that nothing is suggested.
        if (c.first.empty()) {
            EXPECT_TRUE(suggested.empty());
        }
        // Each suggestion must itself be a name the lookup accepts. The outputs are reused, as
        // only the return value counts here.
        for (const std::string& suggestion : suggested)
            EXPECT_TRUE(CSC::LookUpColorSpaceName(suggestion, name, colorSpace)) << suggestion;
    }
}

}  // namespace

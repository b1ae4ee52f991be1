// SPDX-License-Identifier: BSD-3-Clause
#include <algorithm>
#include <cctype>

#include "CSC/ColorSpaceNames.h"
#include "CSC/ColorSpaceQueries.h"

namespace CSC {

namespace {

// ITU-R's own "Rec." and "BT." name one recommendation; "ITU-R" before either adds nothing.
constexpr char kRecommendationWord[] = "rec";
// Like the other words here, spelled as folding leaves it: lower case and without punctuation.
constexpr char kBTWord[] = "bt";
constexpr char kITURWord[] = "itur";

// A name as it is compared: lower case, without the punctuation people add or leave out.
std::string Folded(const std::string& spelling) {
    std::string folded;
    for (const char c : spelling) {
        // Other characters stay, the slash among them: "Canon Log2/Rec. 2020" keeps its slash,
        // while "DCDM X'Y'Z'" becomes "dcdmxyz".
        if (c == ' ' || c == '.' || c == '-' || c == '_' || c == '\'') continue;
        // Through unsigned char because tolower is undefined for the negative values a plain char
        // may hold in UTF-8 text.
        folded += char(std::tolower(static_cast<unsigned char>(c)));
    }
    // Done once punctuation is gone, so "ITU-R BT.709" is "iturbt709" here and ends as "bt709".
    // Only a leading word is dropped; the - 1 leaves out the terminating zero.
    if (folded.compare(0, sizeof kITURWord - 1, kITURWord) == 0) folded.erase(0, sizeof kITURWord - 1);
    // Replaces the word wherever it stands, so "rec2020" and "canonlog2/rec2020" both end in
    // "bt2020". The replacement is shorter and cannot form the word again, so the search ends.
    for (std::size_t at = folded.find(kRecommendationWord); at != std::string::npos;
         at = folded.find(kRecommendationWord, at))
        folded.replace(at, sizeof kRecommendationWord - 1, kBTWord);
    return folded;
}

// Optimal string alignment distance: insertions, deletions, substitutions and swaps of neighbours.
std::size_t Distance(const std::string& a, const std::string& b) {
    // d[i][j] is the number of edits between the first i characters of a and the first j of b; row
    // and column 0 compare with an empty string.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t substitution = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + substitution});
            // Swapped neighbours cost one edit instead of two substitutions: "qp" is 1 away from
            // "pq".
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

// What a folded spelling stands for: a predefined name, or an OpenColorIO colour space.
struct Entry {
    std::string folded;
    std::string name;
    // Decides how LookUpColorSpaceName builds the space: by OpenColorIO name or from a predefined
    // one.
    bool ocio;
    std::string suggested;  // what a suggestion shows for it
};

const std::vector<Entry>& Entries() {
    // Built on the first call and unchanged afterwards, so pointers to its entries stay valid.
    // Predefined names come first and therefore win over an alias with the same folding.
    static const std::vector<Entry> kEntries = [] {
        std::vector<Entry> entries;
        for (const std::string& name : zel::PredefinedColorSpaceNames())
            entries.push_back({Folded(name), name, false, name});
        for (const ColorSpaceAlias& alias : ColorSpaceAliases())
            entries.push_back({Folded(alias.alias), alias.name, alias.ocio, alias.ocio ? alias.alias : alias.name});
        return entries;
    }();
    return kEntries;
}

}  // namespace

const std::vector<ColorSpaceAlias>& ColorSpaceAliases() {
    // Spellings may fold alike, as "Rec.709", "Rec709" and "BT709" all do to "bt709"; the first
    // entry then answers for them.
    static const std::vector<ColorSpaceAlias> kAliases = {
        {"Rec.709", "BT.709", false},
        {"Rec709", "BT.709", false},
        {"BT709", "BT.709", false},
        {"Rec.2020", "BT.2020 RGB Full", false},
        {"Rec2020", "BT.2020 RGB Full", false},
        {"BT2020", "BT.2020 RGB Full", false},
        {"Linear Rec.2020", "BT.2020 Linear RGB Full", false},
        {"PQ", "BT.2100 PQ RGB Full", false},
        {"ST 2084", "BT.2100 PQ RGB Full", false},
        {"SMPTE ST 2084", "BT.2100 PQ RGB Full", false},
        {"HLG", "BT.2100 HLG RGB Full", false},
        {"ARIB STD-B67", "BT.2100 HLG RGB Full", false},
        {"Display P3", "Image P3", false},
        {"P3-D65", "Image P3", false},
        {"sRGB IEC 61966-2-1", "sRGB", false},
        {"ACES2065-1", "ACES", false},
        {"ACEScg", "ACEScg", true},
    };
    return kAliases;
}

// Takes the first entry whose folding is identical, with no tolerance for slips. On false, name
// and colorSpace keep what they held.
bool LookUpColorSpaceName(const std::string& spelling, std::string& name, zel::ColorSpace& colorSpace) {
    const std::string folded = Folded(spelling);
    if (folded.empty()) return false;
    for (const Entry& entry : Entries()) {
        if (entry.folded != folded) continue;
        name = entry.name;
        colorSpace = entry.ocio
                         ? zel::ColorSpace::OCIO("", entry.name)
                         : ZELColorSpaceFromColorSpaceString(
                               zel::string::UTF8to16(zel::UTF8String(entry.name.data(), entry.name.size())), false);
        return true;
    }
    return false;
}

std::vector<std::string> SuggestColorSpaceNames(const std::string& spelling) {
    constexpr std::size_t kMaxSuggestions = 3;
    const std::string folded = Folded(spelling);
    // Near enough to be a slip: one edit in four characters, and at least two.
    const std::size_t limit = std::max<std::size_t>(2, folded.size() / 4);
    std::vector<std::pair<std::size_t, const Entry*>> near;
    for (const Entry& entry : Entries()) {
        std::size_t distance = Distance(folded, entry.folded);
        // A part of a name ("2100 HLG") is near it too.
        if (distance > limit && folded.size() >= 3 && entry.folded.find(folded) != std::string::npos) distance = limit;
        // A partial match was lowered to the limit itself, so it never ranks before a closer
        // spelling. "2100hlg" is 5 edits from "bt2100hlgrgb" but enters at 2.
        if (distance <= limit) near.push_back({distance, &entry});
    }
    // Stable, so equal distances keep the order of Entries.
    std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> suggestions;
    for (const auto& candidate : near) {
        const std::string& shown = candidate.second->suggested;
        // Several entries can show one name, as "PQ" and "ST 2084" do. Skipping repeats before
        // counting leaves the three places to different names.
        if (std::find(suggestions.begin(), suggestions.end(), shown) != suggestions.end()) continue;
        suggestions.push_back(shown);
        if (suggestions.size() == kMaxSuggestions) break;
    }
    return suggestions;
}

}  // namespace CSC

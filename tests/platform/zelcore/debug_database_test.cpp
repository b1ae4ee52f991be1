// SPDX-License-Identifier: BSD-3-Clause
#include <gtest/gtest.h>

#include "zelcore.h"

namespace {

// Checks the debug database, a single shared table of texts by key, and the client name setting.
// Both outlive a test, so each test undoes its changes at the end.
TEST(DebugDatabase, EntriesAndDefaults) {
    zel::DebugDatabase& db = zel::DebugDatabase::Instance();
    EXPECT_EQ(&db, &zel::DebugDatabase::Instance());

    const std::string key = "Test.DebugDatabase.Switch";
    EXPECT_EQ(db.GetEntry(key, "false"), "false");
    // The default given to the previous read was not stored; each read of an absent key returns
    // its own default.
    EXPECT_EQ(db.GetEntry(key, ""), "");

    db.SetEntry(key, "true");
    EXPECT_EQ(db.GetEntry(key, "false"), "true");
    db.SetEntry(key, "");  // an empty text is an entry, not an absence
    EXPECT_EQ(db.GetEntry(key, "default"), "");

    db.RemoveEntry(key);
    EXPECT_EQ(db.GetEntry(key, "default"), "default");
    db.RemoveEntry(key);  // removing an absent key is harmless
    EXPECT_EQ(db.GetEntry(key, "default"), "default");
}

TEST(ClientName, DefaultAndChange) {
    const zel::UTF16String original = zel::config::GetClientName();
    EXPECT_FALSE(original.empty());

    zel::config::SetClientName(u"Editor \u00E9 \U0001F600");
    // The accented letter becomes two UTF-8 bytes, and the emoji, a surrogate pair in UTF-16,
    // becomes four.
    EXPECT_EQ(zel::string::UTF16toStdString(zel::config::GetClientName()), "Editor \xC3\xA9 \xF0\x9F\x98\x80");

    zel::config::SetClientName(original);
    EXPECT_EQ(zel::config::GetClientName(), original);
}

}  // namespace

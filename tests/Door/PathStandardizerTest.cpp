#include "Door/PathStandardizer.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

// Dropping "/private" where the system's own top-level link leads there is shown on the Mac-shaped
// disk (tests/macroot/GuardedDeletionTest.cpp); this machine has no such link.
TEST(PathStandardizerTest, FoldsLexicallyAndKeepsPrivateWhereNoSystemLinkLeadsThere)
{
    TempHome home;
    const struct {
        QString path;
        QString expected;
    } cases[] = {
        {"~/a/./b/../c/", home.path() + "/a/c"},
        {"/private" + home.path() + "/./a/..", "/private" + home.path()}, // the rest exists, but no link leads here
        {"/privateer/tmp", "/privateer/tmp"},
        {"/private", "/private"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PathStandardizer::standardize(c.path), c.expected) << c.path.toStdString();
}

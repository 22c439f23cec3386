/*
 * Checks that paths are folded as text, with "~" expanded and dot parts resolved even where
 * nothing exists, and that a leading "/private" goes only as a whole component and if the
 * remaining path exists.
 */
#include "Public/PathStandardizer.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

TEST(PathStandardizerTest, FoldsLexicallyAndDropsPrivateWhereTheRestExists)
{
    TempHome home;
    const struct {
        QString path;
        QString expected;
    } cases[] = {
        {"~/a/./b/../c/", home.path() + "/a/c"},
        {"/private" + home.path() + "/./a/..", home.path()}, // the rest exists
        {"/private" + home.path() + "/missing", "/private" + home.path() + "/missing"},
        {"/privateer/tmp", "/privateer/tmp"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PathStandardizer::standardize(c.path), c.expected) << c.path.toStdString();
}

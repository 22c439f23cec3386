/*
 * Checks which checkbox image is named for a count of chosen items, a state, a yes-or-no value and
 * a tree node's selection code. The ways of asking must agree, so that the same selection looks
 * the same wherever it is shown.
 */
#include "Public/CheckBoxImage.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

TEST(CheckBoxImage, NamesTheImageOfNoneSomeAndAllChosen)
{
    struct Case {
        qsizetype chosen;
        qsizetype total;
        const char* image;
    };
    // With 0 of 0 the chosen count equals the total, yet the box must be unchecked: an empty group
    // does not count as fully chosen.
    const Case cases[] = {
        {0, 0, "checkbox-unsel"},      {0, 3, "checkbox-unsel"},   {1, 3, "checkbox-halfchecked"},
        {2, 3, "checkbox-halfchecked"}, {3, 3, "checkbox-checked"}, {1, 1, "checkbox-checked"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckBoxImage::forCount(c.chosen, c.total), QString::fromLatin1(c.image)) << c.chosen << "/" << c.total;

    EXPECT_EQ(CheckBoxImage::forState(CheckBoxImage::State::None), QStringLiteral("checkbox-unsel"));
    EXPECT_EQ(CheckBoxImage::forState(CheckBoxImage::State::Some), QStringLiteral("checkbox-halfchecked"));
    EXPECT_EQ(CheckBoxImage::forState(CheckBoxImage::State::All), QStringLiteral("checkbox-checked"));
    EXPECT_EQ(CheckBoxImage::forChecked(true), QStringLiteral("checkbox-checked"));
    EXPECT_EQ(CheckBoxImage::forChecked(false), QStringLiteral("checkbox-unsel"));
    EXPECT_EQ(CheckBoxImage::disabled(), QStringLiteral("checkbox-unsel-disable"));

    // The tree nodes' codes: 0 not selected, 1 selected, 2 partly selected, anything else not.
    const std::pair<qint32, const char*> codes[] = {
        {0, "checkbox-unsel"}, {1, "checkbox-checked"}, {2, "checkbox-halfchecked"}, {3, "checkbox-unsel"}, {-1, "checkbox-unsel"}};
    // The codes do not run from none to all: 1 is fully selected and 2 is partly. Values outside
    // the range, negative ones included, fall back to the unchecked image.
    for (const auto& [code, image] : codes)
        EXPECT_EQ(CheckBoxImage::forSelectCode(code), QString::fromLatin1(image)) << code;
}

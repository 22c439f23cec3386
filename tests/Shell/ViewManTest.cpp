/*
 * Checks the page registry behind ViewMan::returnViewMan() with fake pages: which of them
 * showView() leaves visible, and which are asked by checkCanClick(). Tests register pages first,
 * then navigate and read the pages' hidden state or the list of ids asked.
 */
#include "Shell/ShellFixture.h"

namespace {

class ViewManTest : public ShellTest
{
protected:
    // Registers pages with these ids, in this order.
    QList<std::shared_ptr<FakePage>> registerPages(const QList<int>& ids)
    {
        QList<std::shared_ptr<FakePage>> pages;
        for (int id : ids) {
            auto page = std::make_shared<FakePage>(id, &asked, &window);
            ViewMan::returnViewMan()->addView(page);
            pages.append(page);
        }
        return pages;
    }

    QWidget window;
    // Shared by the pages of a test, which add their ids when asked, so it also holds the order of
    // asking.
    QList<int> asked;
};

} // namespace

TEST_F(ViewManTest, ShowViewShowsExactlyThePagesWithThatId)
{
    registerPages({0, 1, 2, 3});
    ViewMan::returnViewMan()->showView(2);
    EXPECT_EQ(shownPageIds(), QList<int>{2});
    ViewMan::returnViewMan()->showView(0);
    EXPECT_EQ(shownPageIds(), QList<int>{0});
    // An id that no page has hides them all.
    ViewMan::returnViewMan()->showView(42);
    EXPECT_TRUE(shownPageIds().isEmpty());
}

TEST_F(ViewManTest, EmptyRegistryAllowsNavigationAndShowsNothing)
{
    // With no page to object, even an id that nobody registered may be clicked.
    EXPECT_TRUE(ViewMan::returnViewMan()->checkCanClick(3));
    ViewMan::returnViewMan()->showView(0); // must not fail with nothing registered
    EXPECT_TRUE(ViewMan::returnViewMan()->viewObjs().isEmpty());
}

TEST_F(ViewManTest, NullPageIsIgnoredAndATwiceRegisteredPageIsAskedTwice)
{
    ViewMan::returnViewMan()->addView(nullptr);
    EXPECT_TRUE(ViewMan::returnViewMan()->viewObjs().isEmpty());

    auto page = std::make_shared<FakePage>(4, &asked, &window);
    ViewMan::returnViewMan()->addView(page);
    ViewMan::returnViewMan()->addView(page);
    EXPECT_TRUE(ViewMan::returnViewMan()->checkCanClick(4));
    // Registration does not remove duplicates: both entries lead to the same page, which adds its
    // 4 twice.
    EXPECT_EQ(asked, (QList<int>{4, 4}));
    ViewMan::returnViewMan()->showView(4);
    EXPECT_FALSE(page->getView()->isHidden());
    ViewMan::returnViewMan()->showView(1);
    EXPECT_TRUE(page->getView()->isHidden());
}

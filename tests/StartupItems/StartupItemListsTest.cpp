// The startup page's shown list and choice without widgets: the header check box, disabled rows,
// the carrying of the choice over a refresh and the end of a removal.
#include "RightView/StarupItems/Tool/StartupItemLists.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using Source = JtLoginStartItem::Source;

JtLoginStartItemPtr record(Source source, const QString& path, bool canDelete = true)
{
    auto item = std::make_shared<JtLoginStartItem>(source);
    item->path = path;
    item->canDelete = canDelete;
    return item;
}

// The rows' check marks as the table shows them: "x" chosen, "-" not, "#" disabled.
QString marks(const StartupItemLists& lists)
{
    QString text;
    for (const JtLoginStartItemPtr& item : lists.allItems()) {
        EXPECT_EQ(item->bIsSelected, lists.isChosen(item)) << item->path.toStdString();
        text += !item->canDelete ? '#' : lists.isChosen(item) ? 'x' : '-';
    }
    return text;
}

} // namespace

TEST(StartupItemLists, HeaderBoxChoosesEveryRemovableRowUnlessAllAreChosen)
{
    const struct {
        const char* rows;  // per row: "-" removable, "x" removable and chosen, "#" not removable
        const char* image; // the header before the click
        bool removeEnabled;
        const char* after; // the rows after a click on the header box
        const char* imageAfter;
    } cases[] = {
        {"", "checkbox-unsel", false, "", "checkbox-unsel"},
        {"##", "checkbox-unsel", false, "##", "checkbox-unsel"},
        {"-#-", "checkbox-unsel", false, "x#x", "checkbox-checked"},
        {"x#-", "checkbox-halfchecked", true, "x#x", "checkbox-checked"},
        {"x#x", "checkbox-checked", true, "-#-", "checkbox-unsel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        StartupItemLists lists;
        JtLoginStartItemList items;
        const QString rows = QString::fromLatin1(c.rows);
        for (qsizetype i = 0; i < rows.size(); ++i)
            items.append(record(Source::LaunchAgent, QString::number(i), rows.at(i) != '#'));
        lists.replaceAll(items);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (rows.at(i) == 'x') {
                EXPECT_TRUE(lists.toggleChoice(items.at(i)));
            }
        }
        EXPECT_EQ(marks(lists), rows);
        EXPECT_EQ(lists.selectionState().headerImage, QString::fromLatin1(c.image));
        EXPECT_EQ(lists.selectionState().removeEnabled, c.removeEnabled);
        lists.setAllSelectOrNoSelect();
        EXPECT_EQ(marks(lists), QString::fromLatin1(c.after));
        EXPECT_EQ(lists.selectionState().headerImage, QString::fromLatin1(c.imageAfter));
    }
}

TEST(StartupItemLists, ADisabledRowCannotBeChosen)
{
    StartupItemLists lists;
    const JtLoginStartItemPtr disabled = record(Source::LaunchDaemon, "/Library/LaunchDaemons/a.plist", false);
    lists.replaceAll({disabled, record(Source::LaunchAgent, "b")});
    EXPECT_FALSE(lists.toggleChoice(disabled));
    EXPECT_FALSE(lists.toggleChoice(nullptr));
    EXPECT_EQ(marks(lists), QStringLiteral("#-"));
    EXPECT_EQ(lists.countDeletableItems(), 1);
}

TEST(StartupItemLists, ARefreshCarriesTheChoiceOverToTheRecordsItShows)
{
    StartupItemLists lists;
    const JtLoginStartItemPtr login = record(Source::LoginItem, "/Applications/Lumen.app");
    const JtLoginStartItemPtr other = record(Source::LoginItem, "/Applications/Quill.app");
    const JtLoginStartItemPtr agent = record(Source::LaunchAgent, "/Users/demo/Library/LaunchAgents/a.plist");
    const JtLoginStartItemPtr gone = record(Source::LaunchAgent, "/Users/demo/Library/LaunchAgents/b.plist");
    lists.replaceAll({login, other, agent, gone});
    for (const JtLoginStartItemPtr& item : {login, agent, gone})
        lists.toggleChoice(item);
    ASSERT_EQ(marks(lists), QStringLiteral("x-xx"));

    // Login items are made anew: the new record of a chosen path is chosen. A chosen agent that is
    // no longer shown leaves the choice, and an agent of the same path as a chosen login item is not
    // taken for it.
    const JtLoginStartItemPtr newLogin = record(Source::LoginItem, login->path);
    const JtLoginStartItemPtr newOther = record(Source::LoginItem, other->path);
    const JtLoginStartItemPtr agentAtLoginPath = record(Source::LaunchAgent, login->path);
    lists.replaceAll({newOther, newLogin, agent, agentAtLoginPath});
    EXPECT_EQ(marks(lists), QStringLiteral("-xx-"));
    EXPECT_EQ(lists.deleteItems(), JtLoginStartItemList({newLogin, agent}));
    EXPECT_FALSE(login->bIsSelected);
    EXPECT_FALSE(gone->bIsSelected);

    // Nothing chosen is shown any more: nothing counts as chosen.
    lists.replaceAll({record(Source::LoginItem, "/Applications/Other.app")});
    EXPECT_TRUE(lists.deleteItems().isEmpty());
    EXPECT_EQ(lists.selectionState().headerImage, QStringLiteral("checkbox-unsel"));
    EXPECT_FALSE(lists.selectionState().removeEnabled);
}

TEST(StartupItemLists, AfterARemovalTheRemovedGoAndTheFailedStayDisabled)
{
    StartupItemLists lists;
    const JtLoginStartItemPtr removed = record(Source::LaunchAgent, "a");
    const JtLoginStartItemPtr failed = record(Source::PrivilegedHelperTool, "b");
    const JtLoginStartItemPtr kept = record(Source::LoginItem, "c");
    lists.replaceAll({removed, failed, kept});
    for (const JtLoginStartItemPtr& item : {removed, failed, kept})
        lists.toggleChoice(item);
    EXPECT_EQ(lists.chosenItems(), JtLoginStartItemList({removed, failed, kept}));

    lists.applyRemoval({{removed}, {failed}});
    EXPECT_EQ(lists.allItems(), JtLoginStartItemList({failed, kept}));
    EXPECT_EQ(marks(lists), QStringLiteral("#x"));
    EXPECT_EQ(lists.selectionState().headerImage, QStringLiteral("checkbox-checked"));
}

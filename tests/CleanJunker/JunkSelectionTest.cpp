#include "RightView/CleanJunker/Tool/JunkSelection.h"

#include "RightView/CleanJunker/Tool/KwTreeNode.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <vector>

namespace {

KwTreeNode* add(KwTreeNode* parent, const QString& title, qint32 state = 1, qint64 bytes = 0,
                KwTreeNode::ResidualRole role = KwTreeNode::ResidualRole::None)
{
    auto node = std::make_unique<KwTreeNode>();
    node->setTitle(title);
    node->setSelectState(state);
    node->setNodeSize(bytes);
    node->setResidualRole(role);
    return parent->appendChild(std::move(node));
}

QStringList titles(const KwTreeNode* node)
{
    QStringList list;
    for (const auto& child : node->detailChildren())
        list.append(child->title());
    return list;
}

std::vector<qint32> statesBelow(const KwTreeNode* node)
{
    std::vector<qint32> states;
    for (const auto& child : node->detailChildren()) {
        states.push_back(child->selectState());
        const std::vector<qint32> deeper = statesBelow(child.get());
        states.insert(states.end(), deeper.begin(), deeper.end());
    }
    return states;
}

// The three rules on the same children: the full recomputation and the upward update agree, and
// the overview check box treats a partly selected child as not selected.
TEST(JunkSelectionTest, TriStateRulesOverTheSameChildren)
{
    struct Row {
        std::vector<qint32> children;
        qint32 recomputed;     // refreshSelectionStateForNode and updateParentNodeStates
        qint32 afterOverview;  // every node below the category after its check box was clicked
    };
    const std::vector<Row> rows = {
        {{1, 1, 1}, 1, 0}, {{1, 2, 1}, 2, 1}, {{2, 2}, 2, 1}, {{1, 0}, 2, 1},
        {{2, 0}, 2, 1},    {{0, 0}, 0, 1},    {{0}, 0, 1},    {{1}, 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.children));

        // Full recomputation from stale inner states: each child is a group over one leaf.
        KwTreeNode category;
        KwTreeNode* group = add(&category, "group", 0);
        for (qint32 state : row.children)
            add(add(group, "inner", 1 - state % 2), "leaf", state);
        EXPECT_EQ(JunkSelection::refreshSelectionStateForNode(&category), row.recomputed);
        EXPECT_EQ(group->selectState(), row.recomputed);

        // Upward from one leaf, through its parent, to the root.
        KwTreeNode root;
        root.setSelectState(7);
        KwTreeNode* parent = add(&root, "parent", 7);
        std::vector<KwTreeNode*> leaves;
        for (qint32 state : row.children)
            leaves.push_back(add(parent, "leaf", state));
        JunkSelection::updateParentNodeStates(leaves.front());
        EXPECT_EQ(parent->selectState(), row.recomputed);
        EXPECT_EQ(root.selectState(), row.recomputed);

        // The overview check box looks at the direct children as they are.
        KwTreeNode overview;
        overview.setSelectState(5);
        for (qint32 state : row.children)
            add(add(&overview, "child", state), "leaf", state);
        JunkSelection::toggleCategory(&overview);
        EXPECT_EQ(statesBelow(&overview), std::vector<qint32>(row.children.size() * 2, row.afterOverview));
        EXPECT_EQ(overview.selectState(), 5) << "the category node itself is left to the recomputation";
    }
}

TEST(JunkSelectionTest, EdgesOfTheRules)
{
    // A leaf keeps its state; a node without a parent changes nothing upwards.
    KwTreeNode leaf;
    leaf.setSelectState(2);
    EXPECT_EQ(JunkSelection::refreshSelectionStateForNode(&leaf), 2);
    JunkSelection::updateParentNodeStates(&leaf);
    EXPECT_EQ(leaf.selectState(), 2);

    // An empty category counts as wholly selected: its check box deselects (nothing), and the
    // select-all box of an empty category does nothing at all.
    KwTreeNode empty;
    JunkSelection::toggleCategory(&empty);
    JunkSelection::toggleSelectAllOrNone(&empty);
    EXPECT_EQ(empty.selectState(), 1);
    EXPECT_FALSE(JunkSelection::hasSelectedDirectChild(&empty));
}

TEST(JunkSelectionTest, StatisticsCountLeavesOnlyAndTheBoxesFollowThem)
{
    // category → folder (state 0, stale) → a (1, 100 bytes), b (0, 50 bytes); c (1, 7 bytes)
    KwTreeNode category;
    KwTreeNode* folder = add(&category, "folder", 0, 150);
    KwTreeNode* a = add(folder, "a", 1, 100);
    add(folder, "b", 0, 50);
    add(&category, "c", 1, 7);

    qint32 selected = 0, total = 0;
    quint64 bytes = 0;
    JunkSelection::collectSelectionStats(&category, &selected, &bytes, &total);
    EXPECT_EQ(selected, 2);
    EXPECT_EQ(bytes, 107u);
    EXPECT_EQ(total, 3);
    JunkSelection::collectSelectedStats(folder, &selected, nullptr); // adds to what is there
    EXPECT_EQ(selected, 3);
    JunkSelection::collectSelectionStats(a, nullptr, nullptr, &total); // a leaf has nothing below it
    EXPECT_EQ(total, 3);

    // Some selected: the select-all box selects everything, then deselects everything.
    JunkSelection::toggleSelectAllOrNone(&category);
    EXPECT_EQ(statesBelow(&category), std::vector<qint32>(4, 1));
    JunkSelection::toggleSelectAllOrNone(&category);
    EXPECT_EQ(statesBelow(&category), std::vector<qint32>(4, 0));
    EXPECT_FALSE(JunkSelection::hasSelectedDirectChild(&category));
    JunkSelection::toggleSelectAllOrNone(&category); // none selected: all
    EXPECT_EQ(statesBelow(&category), std::vector<qint32>(4, 1));

    // A line: a partly selected folder becomes wholly selected with everything below it.
    a->setSelectState(0);
    JunkSelection::refreshSelectionStateForNode(&category);
    ASSERT_EQ(folder->selectState(), 2);
    ASSERT_EQ(category.selectState(), 2);
    EXPECT_EQ(JunkSelection::toggleLine(folder), 1);
    EXPECT_EQ(statesBelow(&category), std::vector<qint32>(4, 1));
    EXPECT_EQ(category.selectState(), 1);
    // A selected line deselects everything below it, and its ancestors follow.
    EXPECT_EQ(JunkSelection::toggleLine(folder), 0);
    EXPECT_EQ(statesBelow(folder), std::vector<qint32>(2, 0));
    EXPECT_EQ(category.selectState(), 2);
    EXPECT_TRUE(JunkSelection::hasSelectedDirectChild(&category)) << "c is still selected";
    // A leaf line.
    EXPECT_EQ(JunkSelection::toggleLine(a), 1);
    EXPECT_EQ(folder->selectState(), 2);

    // A partly selected child alone enables the clean button.
    KwTreeNode partOnly;
    add(&partOnly, "partly", 2);
    EXPECT_TRUE(JunkSelection::hasSelectedDirectChild(&partOnly));
}

// The application-junk category: applications by the chosen key, the leftovers section's
// applications by name, one application's leftover parts in the fixed order.
TEST(JunkSelectionTest, ApplicationJunkSortsEachLevelByItsRole)
{
    using Role = KwTreeNode::ResidualRole;
    KwTreeNode category;
    KwTreeNode* beta = add(&category, "Beta", 1, 300);
    add(beta, "x", 1, 1);
    add(beta, "y", 1, 2);
    add(&category, "alpha", 1, 100);
    add(&category, "Gamma 10", 1, 200);
    add(&category, "Gamma 9", 1, 200);
    KwTreeNode* section = add(&category, "Leftovers", 1, 250, Role::Section);
    add(section, "Zed", 1, 10, Role::App);
    add(section, "app 10", 1, 50, Role::App);
    KwTreeNode* app2 = add(section, "App 2", 1, 30, Role::App);
    const QStringList shuffledParts = {"其他", "缓存", "配置文件", "库", "日志", "数据包", "支持文件"};
    for (const QString& part : shuffledParts)
        add(app2, part, 1, 1, part == "缓存" ? Role::Type : Role::None);
    KwTreeNode* caches = app2->detailChildren()[1].get();
    add(caches, "a", 1, 5);
    add(caches, "b", 1, 7);

    const QStringList partOrder = {"库", "数据包", "支持文件", "缓存", "日志", "配置文件", "其他"};
    const QStringList sectionOrder = {"App 2", "app 10", "Zed"};
    struct Case {
        JunkSelection::SortKey key;
        bool ascending;
        QStringList top;
        QStringList beta;
        QStringList caches;
    };
    const std::vector<Case> cases = {
        {JunkSelection::SortKey::NodeSize, false,
         {"Beta", "Leftovers", "Gamma 9", "Gamma 10", "alpha"}, {"y", "x"}, {"b", "a"}},
        {JunkSelection::SortKey::NodeSize, true,
         {"alpha", "Gamma 9", "Gamma 10", "Leftovers", "Beta"}, {"x", "y"}, {"a", "b"}},
        {JunkSelection::SortKey::Title, true,
         {"alpha", "Beta", "Gamma 9", "Gamma 10", "Leftovers"}, {"x", "y"}, {"a", "b"}},
        {JunkSelection::SortKey::Title, false,
         {"Leftovers", "Gamma 10", "Gamma 9", "Beta", "alpha"}, {"y", "x"}, {"b", "a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "key " << int(c.key) << (c.ascending ? " ascending" : " descending"));
        JunkSelection::sortApplicationNode(&category, c.key, c.ascending);
        EXPECT_EQ(titles(&category), c.top);
        EXPECT_EQ(titles(beta), c.beta);
        EXPECT_EQ(titles(section), sectionOrder);
        EXPECT_EQ(titles(app2), partOrder);
        EXPECT_EQ(titles(caches), c.caches) << "a leftover kind's files follow the chosen key";
    }
}

} // namespace

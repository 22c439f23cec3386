#pragma once

#include "RightView/Duplicate/Tool/SimpleTreeNode.h"

#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <vector>

// The duplicate screen's result and selection, apart from its widgets: the whole result, the six
// category trees, the shown segment, the check states with their rule that one copy of every group
// stays unchecked unless the user confirms, the group counters, the header box, the summary line,
// sorting, and the bookkeeping after a removal. Main thread only.
class DuplicateResult
{
public:
    // One category: the segment it is shown under, its name, its type number and extensions (in
    // lower case; an entry with a "." matches the end of the group's name). Others has none and
    // takes every group left.
    struct Category {
        int segment;
        QString name;
        qint32 type;
        QStringList extensions;
    };
    // In the order categories are filled: Documents (1), Music (2), Videos (3), Archives (4),
    // Pictures (5), Others (6).
    static const std::array<Category, 6> categories;
    static constexpr int segmentCount = 7;

    // What a check-box click on a file asks for.
    enum class Click { Done, NeedsConfirmation };
    // The header check box.
    struct HeaderState {
        bool on = false;
        QString image; // "checkbox-unsel", "checkbox-checked", "checkbox-halfchecked"
    };

    // A new result (null for none): categories are built; the shown segment stays.
    void setResult(const std::shared_ptr<SimpleTreeNode>& root, const QString& folderName);
    // Drops every tree, the sizes and the selection.
    void resetOulineView();

    // Builds the six category trees from the whole result.
    void constructSubtrees();
    void getTypeFile(const QStringList* extensions, qint32 type);
    // The category a group's extension and name put it in (1 to 6), or 0 for none (no extension at
    // all).
    static qint32 typeOfGroup(const SimpleNodeData& group);

    void segmentSelect(int segment);
    int remberWitchSelect() const { return m_segment; }
    // The shown tree (null when there is no result).
    SimpleTreeNode* treeData() const;
    SimpleTreeNode* allTreeNode() const { return m_all.get(); }
    SimpleTreeNode* categoryTree(qint32 type) const;
    QString segmentName(int segment) const;
    // The file rows of all groups of the shown tree.
    quint64 shownFileCount() const;

    // Check-box clicks.
    Click clickFile(SimpleTreeNode* file);
    // The user confirmed checking the last unchecked copy of its group.
    void confirmCheckLastCopy(SimpleTreeNode* file);
    void clickGroup(SimpleTreeNode* group);
    // The header box: select all (every file but the last of each group) or clear, in the shown tree.
    void setAllSelectOrNoSelect(bool on);
    HeaderState changeAllSelectCheckBoxState() const;
    // Clears every check of the shown tree.
    void updateCheckBox();
    // The image of a row's box; for a group it also rewrites the counter as n/n or 0/n.
    QString checkImage(SimpleTreeNode* node) const;

    // The summary: "“name”中有f个文件, 在全部中选择了m个文件." and the bold part's position.
    QString summaryText(quint64 fileCount, const QString& name) const;
    QString selectionPart() const;
    QString summaryForShown() const { return summaryText(shownFileCount(), segmentName(m_segment)); }

    // Sorting by a column ("NameColumn", "FileSize", "ModifyDate"): the same column again flips the
    // direction, another one starts ascending. Answers whether anything was sorted.
    bool sortByColumn(const QString& column);
    bool sortDescending() const { return m_sortDescending; }
    QString lastColumn() const { return m_lastColumn; }

    // A file was removed: its group loses it and its size; a group with no file left, or with one
    // file left after a partial choice, leaves the result; counters are rewritten.
    void refreshOutlineView(SimpleTreeNode* file);
    // Takes a group out of the whole result and of its category tree.
    void deleteParentNode(TreeNode* group);

    // The checked files, in the order they were checked.
    const std::vector<TreeNodePtr>& allSelectNumArr() const { return m_selection; }
    void removeFromSelection(const TreeNode* file);
    void clearSelection() { m_selection.clear(); }
    // Byte sum of a category (1 to 6) and of all six.
    quint64 categorySize(qint32 type) const;
    quint64 totalSize() const;

private:
    // Every copy of the group but the last checked (the group half-checked), or none.
    void selectAllButLast(SimpleTreeNode* groupNode);
    void unselectGroup(SimpleTreeNode* groupNode);
    void select(SimpleTreeNode* file);
    void unselect(SimpleTreeNode* file);
    TreeNodePtr pointerOf(const TreeNode* node) const;
    static void setCounter(SimpleNodeData& group, qint32 checked, qint32 count);

    std::shared_ptr<SimpleTreeNode> m_all;
    std::array<std::shared_ptr<SimpleTreeNode>, 7> m_categories{}; // by type, 1 to 6
    std::array<quint64, 7> m_sizes{};
    int m_segment = 0;
    QString m_folderName;
    std::vector<TreeNodePtr> m_selection;
    QString m_lastColumn;
    bool m_sortDescending = false;
};

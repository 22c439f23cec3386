#pragma once

#include "RightView/Uninstall/Tool/YbAppItem.h"

#include <QList>
#include <QString>

// What the related-files window shows and what is checked in it, without any widget: one group
// per entry to uninstall (the entry's related-files list, its own bundle first), and the checked
// items in the order they were checked. Items are held by identity: two groups may hold distinct
// items with the same path. Main thread only.
class RelatedFilesSelection
{
public:
    // Every item of every group checked, group by group, in order.
    explicit RelatedFilesSelection(QList<YbAppItemList> groups = {});

    const QList<YbAppItemList>& allRelaltedFiles() const { return m_groups; }
    // The checked items, in the order they were checked.
    const YbAppItemList& selectDeletePath() const { return m_checked; }

    bool isChecked(const YbAppItemPtr& item) const { return m_checked.contains(item); }
    // "checkbox-unsel" when none of the group's items is checked (and for an empty group),
    // "checkbox-checked" when all are, else "checkbox-halfchecked".
    QString groupCheckImage(const YbAppItemList& group) const;
    QString itemCheckImage(const YbAppItemPtr& item) const;

    // A group's check box: when all the group's items are checked they are all unchecked, otherwise
    // the unchecked ones are checked after the others. Nothing for a group not shown.
    void toggleGroup(const YbAppItemList& group);
    // An item's check box: unchecks it when checked, else checks it last.
    void toggleItem(const YbAppItemPtr& item);
    // The uninstall button is usable while something is checked.
    bool uninstallEnabled() const { return !m_checked.isEmpty(); }

    // What is handed to the deletion: the checked items in checked order, each path once (the
    // first item with a standardized path wins, an item without a path is left out).
    YbAppItemList deletionList() const;

    // Empties the groups and the check marks (the end of an uninstall).
    void clear();

    // The bytes a group frees: the sum of its items' size texts, an item lying inside another item
    // of the group (a nested application inside its bundle) adding nothing, and an item whose path
    // came earlier counted once. Paths are compared standardized, as the list holds them.
    static quint64 groupBytes(const YbAppItemList& group);
    static QString groupSizeText(const YbAppItemList& group);

private:
    QList<YbAppItemList> m_groups;
    YbAppItemList m_checked;
};

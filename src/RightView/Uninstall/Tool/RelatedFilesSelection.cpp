/*
 * Keeps the check marks as one flat list of records, from which the check box images, the button
 * state and the deletion list are derived on demand. Since a mark belongs to a record and not to a
 * group, a record shared by two groups changes in both at once. Sizes are worked out from the
 * records' size texts, without measuring the disk again.
 */
#include "RightView/Uninstall/Tool/RelatedFilesSelection.h"

#include "Public/CheckBoxImage.h"
#include "Public/CommUti.h"
#include "RightView/Uninstall/Tool/RelatedAppFilesScanner.h"

#include <algorithm>

RelatedFilesSelection::RelatedFilesSelection(QList<YbAppItemList> groups) : m_groups(std::move(groups))
{
    for (const YbAppItemList& group : m_groups)
        for (const YbAppItemPtr& item : group)
            if (!m_checked.contains(item))
                m_checked.append(item);
}

QString RelatedFilesSelection::groupCheckImage(const YbAppItemList& group) const
{
    const auto checked = std::count_if(group.cbegin(), group.cend(),
                                       [this](const YbAppItemPtr& item) { return isChecked(item); });
    return CheckBoxImage::forCount(checked, group.size());
}

QString RelatedFilesSelection::itemCheckImage(const YbAppItemPtr& item) const
{
    return CheckBoxImage::forChecked(isChecked(item));
}

void RelatedFilesSelection::toggleGroup(const YbAppItemList& group)
{
    if (!m_groups.contains(group))
        return;
    // Decided once for the group clicked, so that groups with the same items end the same way.
    const bool allChecked =
        std::all_of(group.cbegin(), group.cend(), [this](const YbAppItemPtr& item) { return isChecked(item); });
    // An unchecked item goes to the end, so with B checked out of A, B, C the order becomes B, A,
    // C. An item already checked is skipped, which keeps it from being listed twice.
    for (const YbAppItemPtr& item : group) {
        if (allChecked)
            m_checked.removeAll(item);
        else if (!isChecked(item))
            m_checked.append(item);
    }
}

void RelatedFilesSelection::toggleItem(const YbAppItemPtr& item)
{
    if (!item)
        return;
    if (!m_checked.removeOne(item))
        m_checked.append(item);
}

YbAppItemList RelatedFilesSelection::deletionList() const { return DeduplicatedAppItems(m_checked); }

void RelatedFilesSelection::clear()
{
    m_groups.clear();
    m_checked.clear();
}

quint64 RelatedFilesSelection::groupBytes(const YbAppItemList& group)
{
    // The list is reduced first, so a bundle of 100 bytes with a nested application of 30 gives
    // 100, not 130.
    quint64 total = 0;
    for (const YbAppItemPtr& item : RelatedAppFilesScanner::outermostItems(group, false))
        total += CommUti::volSpaceFromString(item->size());
    return total;
}

QString RelatedFilesSelection::groupSizeText(const YbAppItemList& group)
{
    return CommUti::convertVolSpace(groupBytes(group));
}

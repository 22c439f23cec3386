/*
 * Keeps the shown records and the user's choice among them in step. The choice is held twice, as
 * membership in m_deleteItems and as bIsSelected on the record, and the methods that change one
 * change the other. A refresh enters through replaceAll, clicks through toggleChoice or
 * setAllSelectOrNoSelect, and a removal's outcome through applyRemoval.
 */
#include "RightView/StarupItems/Tool/StartupItemLists.h"

#include "Public/CheckBoxImage.h"

#include <QSet>
#include <algorithm>
#include <utility>

JtLoginStartItemPtr StartupItemLists::recordAt(qsizetype row) const
{
    return row >= 0 && row < m_allItems.size() ? m_allItems.at(row) : nullptr;
}

void StartupItemLists::replaceAll(JtLoginStartItemList items)
{
    // Login items come as new objects from each refresh, so the old choice can be matched to them
    // only by path.
    QSet<QString> chosenLoginItems;
    for (const JtLoginStartItemPtr& record : std::as_const(m_deleteItems)) {
        if (record->source == JtLoginStartItem::Source::LoginItem)
            chosenLoginItems.insert(record->path);
    }
    JtLoginStartItemList chosen;
    for (const JtLoginStartItemPtr& record : std::as_const(items)) {
        const bool carried = m_deleteItems.contains(record)
            || (record->source == JtLoginStartItem::Source::LoginItem && chosenLoginItems.contains(record->path));
        // A record that can no longer be removed drops out here even when it was chosen before.
        record->bIsSelected = carried && record->canDelete;
        if (record->bIsSelected)
            chosen.append(record);
    }
    // Must run while m_deleteItems still holds the old choice. A record that left the page may
    // live on in a source list, and would otherwise keep a stale flag.
    for (const JtLoginStartItemPtr& record : std::as_const(m_deleteItems)) {
        if (!chosen.contains(record))
            record->bIsSelected = false;
    }
    m_allItems = std::move(items);
    m_deleteItems = std::move(chosen);
}

qsizetype StartupItemLists::countDeletableItems() const
{
    return std::count_if(m_allItems.cbegin(), m_allItems.cend(),
                         [](const JtLoginStartItemPtr& record) { return record->canDelete; });
}

bool StartupItemLists::toggleChoice(const JtLoginStartItemPtr& record)
{
    if (!record || !record->canDelete)
        return false;
    // A count of 0 means the record was not chosen, so it is added; otherwise removeAll has just
    // unchosen it.
    if (m_deleteItems.removeAll(record) == 0)
        m_deleteItems.append(record);
    record->bIsSelected = m_deleteItems.contains(record);
    return true;
}

void StartupItemLists::setAllSelectOrNoSelect()
{
    // Counted before the choice is emptied. With 5 records of which 4 are removable, 2 chosen
    // leads to all 4, and 4 chosen leads to none.
    const qsizetype deletable = countDeletableItems();
    const bool chooseAll = deletable > 0 && m_deleteItems.size() != deletable;
    m_deleteItems.clear();
    for (const JtLoginStartItemPtr& record : std::as_const(m_allItems)) {
        record->bIsSelected = chooseAll && record->canDelete;
        if (record->bIsSelected)
            m_deleteItems.append(record);
    }
}

StartupItemLists::SelectionState StartupItemLists::selectionState() const
{
    if (m_deleteItems.isEmpty())
        return {false, CheckBoxImage::forState(CheckBoxImage::State::None)};
    const qsizetype deletable = countDeletableItems();
    // Comparing sizes is enough because the choice holds only shown, removable records.
    const bool all = deletable > 0 && m_deleteItems.size() == deletable;
    return {true, CheckBoxImage::forState(all ? CheckBoxImage::State::All : CheckBoxImage::State::Some)};
}

JtLoginStartItemList StartupItemLists::chosenItems() const
{
    // Walks the shown list because m_deleteItems is in the order of clicking.
    JtLoginStartItemList chosen;
    for (const JtLoginStartItemPtr& record : m_allItems) {
        if (record->bIsSelected)
            chosen.append(record);
    }
    return chosen;
}

void StartupItemLists::applyRemoval(const StartupItemRemover::Result& result)
{
    for (const JtLoginStartItemPtr& record : result.removed) {
        m_allItems.removeAll(record);
        m_deleteItems.removeAll(record);
        record->bIsSelected = false;
    }
    for (const JtLoginStartItemPtr& record : result.failed) {
        m_deleteItems.removeAll(record);
        record->bIsSelected = false;
        // This also takes the record out of countDeletableItems, so the header check box can still
        // reach its full state without it.
        record->canDelete = false;
    }
}

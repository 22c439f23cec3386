#pragma once

#include "RightView/StarupItems/Tool/JtLoginStartItem.h"
#include "RightView/StarupItems/Tool/StartupItemRemover.h"

#include <QString>

// What the startup-items page shows and what the user chose, without any widget: the shown list
// (one record per row), the chosen set behind the check boxes, and the rules of choosing,
// refreshing and removing. Records are held and looked up by identity. Main thread only: a refresh
// replaces the list here and the table reloads in the same step, so a row always means the record
// the table shows there.
class StartupItemLists
{
public:
    // The header check box and the remove button.
    struct SelectionState {
        bool removeEnabled = false;
        QString headerImage; // "checkbox-unsel", "checkbox-halfchecked" or "checkbox-checked"
    };

    const JtLoginStartItemList& allItems() const { return m_allItems; }
    // The chosen records, all of them shown and removable.
    const JtLoginStartItemList& deleteItems() const { return m_deleteItems; }

    // The record shown at row; none outside the rows.
    JtLoginStartItemPtr recordAt(qsizetype row) const;
    qsizetype rowOf(const JtLoginStartItemPtr& record) const { return m_allItems.indexOf(record); }
    bool isChosen(const JtLoginStartItemPtr& record) const { return m_deleteItems.contains(record); }

    // A refresh's list takes the place of the shown one. A chosen record still shown stays chosen;
    // a chosen login item (made anew at each refresh) is carried over to the new record of the
    // same path; any other chosen record leaves the choice.
    void replaceAll(JtLoginStartItemList items);

    // The shown records that can be removed.
    qsizetype countDeletableItems() const;

    // A row's check box: chooses the record, or unchooses it when it was chosen. Answers false,
    // changing nothing, for a record that cannot be removed.
    bool toggleChoice(const JtLoginStartItemPtr& record);
    // The header check box: with D removable records shown and C chosen, chooses all D when D > 0
    // and C differs from D, else empties the choice.
    void setAllSelectOrNoSelect();
    // The header image and the remove button for the present choice.
    SelectionState selectionState() const;

    // The chosen records in the order shown.
    JtLoginStartItemList chosenItems() const;
    // After a removal: removed records leave the list and the choice; a record that failed stays,
    // unchosen, and can no longer be removed.
    void applyRemoval(const StartupItemRemover::Result& result);

private:
    JtLoginStartItemList m_allItems;
    JtLoginStartItemList m_deleteItems;
};

#pragma once

#include "RightView/Uninstall/Tool/YbAppItem.h"

#include <QString>
#include <functional>

class FileOperations;

// What the uninstaller page shows and what the user chose, without any widget: the found entries of
// the three tabs (applications, widgets, plug-ins), the chosen entries of each tab, the rows shown
// now, and the rules of search, sort, choice and the end of an uninstall. Entries are held and
// looked up by identity. Main thread only.
class UninstallLists
{
public:
    enum Tab { ApplicationsTab = 0, WidgetsTab = 1, PluginsTab = 2 };

    // The header check box, the uninstall button and the label under the list.
    struct SelectionState {
        bool uninstallEnabled = false;
        QString headerImage; // "checkbox-unsel", "checkbox-halfchecked" or "checkbox-checked"
        QString label;
        QString boldPart;    // the part of label set in bold; empty for a plain label
    };

    // The current tab (appsType); starts with the applications.
    int appsType() const { return m_appsType; }

    YbAppItemList& foundList(int tab);
    const YbAppItemList& foundList(int tab) const;
    YbAppItemList& chosenList(int tab);
    const YbAppItemList& chosenList(int tab) const;
    YbAppItemList& chosenList() { return chosenList(m_appsType); }
    const YbAppItemList& chosenList() const { return chosenList(m_appsType); }

    // The rows shown, in display order.
    const YbAppItemList& showListArr() const { return m_showListArr; }
    void setShowListArr(YbAppItemList rows) { m_showListArr = std::move(rows); }
    // The row of record among those shown; -1 when it is not shown.
    qsizetype rowOf(const YbAppItemPtr& record) const;
    // The record shown at row; none outside the rows.
    YbAppItemPtr recordAt(qsizetype row) const;

    // A found application: appended to the applications and, while the applications tab is shown,
    // to the rows shown, whatever the search text and the sort order. Answers its row; -1 when it
    // is not shown.
    qsizetype appendApplication(const YbAppItemPtr& record);

    // Shows every found entry of tab, in the order found, and makes it the current tab; no search
    // text filters it. Answers the column title.
    QString switchTab(int tab);
    // Shows the entries of the current tab whose name, in lower case, contains text in lower case
    // (all of them for an empty text); the text goes on filtering the tab after an uninstall.
    // Answers the column title.
    QString search(const QString& text);

    // A click on the column header "Size" or "appname" sorts the rows shown, in the direction of
    // the one flag both columns share (descending first), and turns the flag over; any other
    // column is ignored (answers false). ascending tells the direction just used.
    bool sortByColumn(const QString& column, bool* ascending = nullptr);
    // The direction of the next sort: false descending, true ascending.
    bool isSort() const { return m_isSort; }

    // Chooses the entry shown at row, or unchooses it when it was chosen. Answers false for a row
    // outside the rows shown.
    bool toggleChoice(qsizetype row);
    // The header check box: the choice is emptied, and when it did not count as many entries as
    // there are rows shown, every row shown is chosen.
    void selectAll();
    bool isChosen(const YbAppItemPtr& record) const;
    SelectionState selectionState() const;

    // The end of an uninstall of the records handed to the related-files window (the one record
    // of a row's uninstall button, or the tab's chosen records): each one whose path is no longer
    // there (isThere answers false) leaves the current tab's found and chosen lists; a record still
    // there stays listed. After an uninstall of the chosen records the choice is emptied. The rows
    // shown become the found entries of the tab that the search text picks (all of them without
    // one), in the order found. Answers the column title (listTitle).
    QString completeUninstall(YbAppItemList handed, bool isUninstallOne,
                              const std::function<bool(const QString& path)>& isThere);

    // The column title as shown after an uninstall or a refresh: it counts the rows shown in the
    // words the title had, those of the start-up scan until a tab switch or a search changed it,
    // those of a search while a search text filters the tab, else those of a tab switch.
    QString listTitle() const;

    // The column title after the start-up scan, after a tab switch, and after a search.
    static QString startupScanTitle(qsizetype count);
    static QString tabTitle(int tab, qsizetype count);
    static QString searchTitle(int tab, qsizetype count);

    // Whether something is at path (a link counts as itself), as files see it.
    static bool itemExists(FileOperations& files, const QString& path);

private:
    // The current tab's found entries that query (lower case) picks.
    YbAppItemList picked(const QString& query) const;

    int m_appsType = ApplicationsTab;
    QString m_searchText; // lower case; "" when no search filters the current tab
    bool m_isSort = false;
    bool m_titleOfStartupScan = true; // no tab switch or search has set the column title yet
    YbAppItemList m_found[3];
    YbAppItemList m_chosen[3];
    YbAppItemList m_showListArr;
};

/*
 * Keeps the found and chosen records of each tab and derives the shown rows from them. The found
 * list is the source: a tab switch, a search and the end of an uninstall rebuild the shown rows
 * from it, which drops the order a sort gave them. Sorting works on the shown rows alone. All
 * lists hold the same shared records, and neither a search nor a tab switch touches a choice, so
 * chosen records may be out of sight.
 */
#include "RightView/Uninstall/Tool/UninstallLists.h"

#include "Public/CheckBoxImage.h"
#include "Platform/FileOperations.h"
#include "Public/CommUti.h"

#include <algorithm>

namespace {

// Brings a tab number into the range of the three-element arrays: -1 gives 0 and 7 gives 2, so the
// list lookups stay inside them.
int tabIndex(int tab) { return std::clamp(tab, 0, 2); }

// Names compare by their characters, case-sensitively, with composed and decomposed accents alike.
int compareNames(const QString& a, const QString& b)
{
    return a.normalized(QString::NormalizationForm_C).compare(b.normalized(QString::NormalizationForm_C));
}

} // namespace

YbAppItemList& UninstallLists::foundList(int tab) { return m_found[tabIndex(tab)]; }
const YbAppItemList& UninstallLists::foundList(int tab) const { return m_found[tabIndex(tab)]; }
YbAppItemList& UninstallLists::chosenList(int tab) { return m_chosen[tabIndex(tab)]; }
const YbAppItemList& UninstallLists::chosenList(int tab) const { return m_chosen[tabIndex(tab)]; }

qsizetype UninstallLists::rowOf(const YbAppItemPtr& record) const { return m_showListArr.indexOf(record); }

YbAppItemPtr UninstallLists::recordAt(qsizetype row) const
{
    return row >= 0 && row < m_showListArr.size() ? m_showListArr.at(row) : nullptr;
}

qsizetype UninstallLists::appendApplication(const YbAppItemPtr& record)
{
    m_found[ApplicationsTab].append(record);
    // While another tab is shown, the record waits in the found list and appears at the next
    // switch to the applications.
    if (m_appsType != ApplicationsTab)
        return -1;
    m_showListArr.append(record);
    return m_showListArr.size() - 1;
}

QString UninstallLists::switchTab(int tab)
{
    m_appsType = tabIndex(tab);
    // The shown rows are a copy, so sorting them later leaves the found list in the order found.
    m_showListArr = foundList(m_appsType);
    m_titleOfStartupScan = false;
    m_searchText.clear();
    return tabTitle(m_appsType, m_showListArr.size());
}

YbAppItemList UninstallLists::picked(const QString& query) const
{
    const YbAppItemList& source = foundList(m_appsType);
    if (query.isEmpty())
        return source;
    YbAppItemList rows;
    // Only the name is lowered here, so query must already be in lower case: "mail" picks "Mail",
    // while "Mail" would pick nothing.
    for (const YbAppItemPtr& record : source)
        if (record->name.toLower().contains(query))
            rows.append(record);
    return rows;
}

QString UninstallLists::search(const QString& text)
{
    m_titleOfStartupScan = false;
    m_searchText = text.toLower();
    // Picks from the found list, not from the rows shown, so a shorter text brings back rows an
    // earlier one left out.
    m_showListArr = picked(m_searchText);
    return searchTitle(m_appsType, m_showListArr.size());
}

bool UninstallLists::sortByColumn(const QString& column, bool* ascending)
{
    const bool up = m_isSort;
    if (column == QLatin1String("Size")) {
        std::stable_sort(m_showListArr.begin(), m_showListArr.end(), [up](const YbAppItemPtr& a, const YbAppItemPtr& b) {
            // Compares the numbers read back from the size texts, not measuredBytes, so records
            // with the same text tie.
            const quint64 x = CommUti::volSpaceFromString(a->size());
            const quint64 y = CommUti::volSpaceFromString(b->size());
            // Both directions compare strictly, as stable_sort requires; equal sizes keep the
            // order the rows had before the click.
            return up ? x < y : y < x;
        });
    } else if (column == QLatin1String("appname")) {
        std::stable_sort(m_showListArr.begin(), m_showListArr.end(), [up](const YbAppItemPtr& a, const YbAppItemPtr& b) {
            const int order = compareNames(a->name, b->name);
            return up ? order < 0 : order > 0;
        });
    } else {
        // Leaves before the flag is turned over, and ascending stays unwritten.
        return false;
    }
    if (ascending)
        *ascending = up;
    m_isSort = !m_isSort;
    return true;
}

bool UninstallLists::toggleChoice(qsizetype row)
{
    const YbAppItemPtr record = recordAt(row);
    if (!record)
        return false;
    YbAppItemList& chosen = chosenList();
    // removeOne answers false when the record was not in the list, so one call both tests and
    // unchooses.
    if (!chosen.removeOne(record))
        chosen.append(record);
    return true;
}

void UninstallLists::selectAll()
{
    YbAppItemList& chosen = chosenList();
    // The count must be taken before the list is cleared. Only counts are compared: 2 chosen with
    // 5 rows shown chooses all 5, and 5 chosen with 5 shown leaves none. With 5 chosen and a
    // search showing 3, those 3 replace the 5.
    const qint32 n = qint32(chosen.size());
    chosen.clear();
    if (n != qint32(m_showListArr.size()))
        chosen = m_showListArr;
}

bool UninstallLists::isChosen(const YbAppItemPtr& record) const { return chosenList().contains(record); }

UninstallLists::SelectionState UninstallLists::selectionState() const
{
    // Counts the tab's whole choice, including records a search hides, while m counts only the
    // rows shown.
    const qsizetype n = chosenList().size();
    const qsizetype m = m_showListArr.size();
    SelectionState state;
    if (n > 0) {
        state.uninstallEnabled = true;
        state.headerImage = CheckBoxImage::forCount(n, m);
        state.boldPart = QString::number(n);
        state.label = QStringLiteral("已选择：%1/%2项").arg(state.boldPart).arg(m);
    } else {
        state.headerImage = CheckBoxImage::forState(CheckBoxImage::State::None);
        state.label = QStringLiteral("总共: %1项").arg(m);
    }
    return state;
}

QString UninstallLists::completeUninstall(YbAppItemList handed, bool isUninstallOne,
                                          const std::function<bool(const QString&)>& isThere)
{
    YbAppItemList& found = foundList(m_appsType);
    YbAppItemList& chosen = chosenList();
    // handed is a copy of the caller's list, so it may come from the chosen list that the loop
    // removes from.
    for (const YbAppItemPtr& record : handed) {
        if (!record || isThere(record->path))
            continue;
        found.removeAll(record);
        chosen.removeAll(record);
    }
    // After the uninstall of a single row, the other chosen records stay chosen.
    if (!isUninstallOne)
        chosen.clear();
    m_showListArr = picked(m_searchText);
    return listTitle();
}

QString UninstallLists::listTitle() const
{
    if (m_titleOfStartupScan && m_appsType == ApplicationsTab)
        return startupScanTitle(m_showListArr.size());
    return m_searchText.isEmpty() ? tabTitle(m_appsType, m_showListArr.size())
                                  : searchTitle(m_appsType, m_showListArr.size());
}

QString UninstallLists::startupScanTitle(qsizetype count)
{
    // Differs from the applications title of tabTitle only by the missing space before the last
    // character.
    return QStringLiteral("   应用程序（总数：%1项）").arg(count);
}

QString UninstallLists::tabTitle(int tab, qsizetype count)
{
    return tab == ApplicationsTab ? QStringLiteral("   应用程序（总数：%1 项）").arg(count)
                                  : QStringLiteral("   项目（总计：%1 项目）").arg(count);
}

QString UninstallLists::searchTitle(int tab, qsizetype count)
{
    return tab == ApplicationsTab ? QStringLiteral("   应用程序（总数：%1 项）").arg(count)
                                  : QStringLiteral("   项目（总计：%1 项）").arg(count);
}

bool UninstallLists::itemExists(FileOperations& files, const QString& path)
{
    ItemStatus status;
    // An empty path is answered without asking the file system.
    return !path.isEmpty() && files.itemStatus(path, &status, nullptr);
}

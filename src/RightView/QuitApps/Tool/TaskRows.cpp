/*
 * Keeps the rows steady while listings come and go: a known row holds its place and its tick, and
 * only its memory figure changes. Rows and listings are matched by id and start time. removeQuit()
 * takes rows out and remembers their keys in m_quit, which apply() consults before it adds a row,
 * so the two sets of keys never overlap.
 */
#include "RightView/QuitApps/Tool/TaskRows.h"

#include <algorithm>
#include <iterator>

const TaskManagerInfo* TaskRows::rowAt(int row) const
{
    return row >= 0 && row < count() ? &m_rows[size_t(row)] : nullptr;
}

void TaskRows::apply(TaskLister::Result listing)
{
    auto& found = listing.applications;
    // Must come first: afterwards every remaining row has its entry in the listing, so the lookup
    // below needs no check for a miss.
    std::erase_if(m_rows, [&found](const TaskManagerInfo& row) { return !found.contains(row.key()); });
    for (TaskManagerInfo& row : m_rows) {
        const auto it = found.find(row.key());
        row.memSize = it->second.memSize;
        found.erase(it);
    }
    // A key is remembered for as long as listings still contain it. Taking the shown rows out of
    // the listing above cannot hide such a key, as no shown row has one.
    std::erase_if(m_quit, [&found](const TaskManagerInfo::Key& key) { return !found.contains(key); });
    // What is left is new, in the listing's order (by id).
    for (auto& [key, row] : found)
        if (!m_quit.contains(key))
            m_rows.push_back(std::move(row));
}

bool TaskRows::toggle(int row)
{
    if (row < 0 || row >= count())
        return false;
    m_rows[size_t(row)].bIsSelected = !m_rows[size_t(row)].bIsSelected;
    return true;
}

bool TaskRows::chooseAllOrNone()
{
    if (m_rows.empty())
        return false;
    // A partly ticked list becomes fully ticked: with 1 of 3 ticked all 3 end up ticked, and the
    // next call unticks them.
    const bool choose = selectionState() != CheckBoxImage::State::All;
    for (TaskManagerInfo& row : m_rows)
        row.bIsSelected = choose;
    return true;
}

CheckBoxImage::State TaskRows::selectionState() const
{
    const auto chosen = std::count_if(m_rows.begin(), m_rows.end(), [](const TaskManagerInfo& row) { return row.bIsSelected; });
    return CheckBoxImage::stateOf(chosen, qsizetype(m_rows.size()));
}

// The copies share their handles with the rows, so a process stays pinned for the force quit even
// if a listing drops its row meanwhile.
std::vector<TaskManagerInfo> TaskRows::chosen() const
{
    std::vector<TaskManagerInfo> chosen;
    std::copy_if(m_rows.begin(), m_rows.end(), std::back_inserter(chosen), [](const TaskManagerInfo& row) { return row.bIsSelected; });
    return chosen;
}

void TaskRows::removeQuit(const std::vector<TaskManagerInfo::Key>& quit)
{
    // The keys go in before the rows go out, since the test below reads m_quit.
    m_quit.insert(quit.begin(), quit.end());
    std::erase_if(m_rows, [this](const TaskManagerInfo& row) { return m_quit.contains(row.key()); });
}

void TaskRows::clear()
{
    m_rows.clear();
    m_quit.clear();
}

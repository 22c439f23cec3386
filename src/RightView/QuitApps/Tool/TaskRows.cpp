#include "RightView/QuitApps/Tool/TaskRows.h"

#include <algorithm>

const TaskManagerInfo* TaskRows::rowAt(int row) const
{
    return row >= 0 && row < count() ? &m_rows[size_t(row)] : nullptr;
}

void TaskRows::apply(TaskLister::Result listing)
{
    auto& found = listing.applications;
    std::erase_if(m_rows, [&found](const TaskManagerInfo& row) { return !found.contains(row.key()); });
    for (TaskManagerInfo& row : m_rows) {
        const auto it = found.find(row.key());
        row.memSize = it->second.memSize;
        found.erase(it);
    }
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

std::vector<TaskManagerInfo> TaskRows::takeChosen()
{
    std::vector<TaskManagerInfo> chosen;
    std::vector<TaskManagerInfo> kept;
    for (TaskManagerInfo& row : m_rows)
        if (row.bIsSelected) {
            m_quit.insert(row.key());
            chosen.push_back(std::move(row));
        } else {
            kept.push_back(std::move(row));
        }
    m_rows = std::move(kept);
    return chosen;
}

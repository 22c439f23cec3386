/*
 * Setters store canned answers and the overridden reads hand back copies of them. Every access
 * takes the one mutex, so a test can change values while another thread reads. Until set, the
 * texts and system values read as absent and the processor count as 0.
 */
#pragma once

#include "Platform/SystemLoad.h"

#include <QList>
#include <QMap>
#include <mutex>

// Canned /proc texts and system values, handed to what a test builds.
class FakeSystemLoad : public SystemLoad
{
public:
    void setProcessorTicks(std::optional<QByteArray> text)
    {
        std::lock_guard l(m_lock);
        m_stat = std::move(text);
        // Drops queued texts, which would otherwise replace this one at the next read.
        m_nextStats.clear();
    }
    // The texts the next reads of the processor ticks give, one each; the last one stays.
    void setProcessorTicksInTurn(QList<QByteArray> texts)
    {
        std::lock_guard l(m_lock);
        // Replaces texts not yet read; an empty list leaves the current text standing.
        m_nextStats = std::move(texts);
    }
    void setMemoryFigures(std::optional<QByteArray> text) { std::lock_guard l(m_lock); m_meminfo = std::move(text); }
    void setPagingCounters(std::optional<QByteArray> text) { std::lock_guard l(m_lock); m_vmstat = std::move(text); }
    void setProcessorCount(unsigned count) { std::lock_guard l(m_lock); m_count = count; }
    void setSystemValue(const QByteArray& name, std::optional<QByteArray> bytes)
    {
        std::lock_guard l(m_lock);
        // No value removes the name, so systemValue() answers nothing; an empty byte array is
        // still stored as a present value.
        if (bytes)
            m_values[name] = *bytes;
        else
            m_values.remove(name);
    }

    std::optional<QByteArray> processorTicks() override
    {
        std::lock_guard l(m_lock);
        // With A and B queued, reads give A, B, B: the text taken stays in m_stat once the queue
        // is empty.
        if (!m_nextStats.isEmpty())
            m_stat = m_nextStats.takeFirst();
        return m_stat;
    }
    std::optional<QByteArray> memoryFigures() override { std::lock_guard l(m_lock); return m_meminfo; }
    std::optional<QByteArray> pagingCounters() override { std::lock_guard l(m_lock); return m_vmstat; }
    unsigned processorCount() override { std::lock_guard l(m_lock); return m_count; }
    std::optional<QByteArray> systemValue(const char* name) override
    {
        std::lock_guard l(m_lock);
        const auto found = m_values.constFind(QByteArray(name));
        if (found == m_values.cend())
            return std::nullopt;
        return *found;
    }

private:
    std::mutex m_lock;
    std::optional<QByteArray> m_stat;
    QList<QByteArray> m_nextStats;
    std::optional<QByteArray> m_meminfo;
    std::optional<QByteArray> m_vmstat;
    unsigned m_count = 0;
    QMap<QByteArray, QByteArray> m_values;
};

/*
 * Turns the reports of one uninstall into a percentage, a freed total and an end message. start
 * must come before the first report of a run, since it resets the counters that report adds to.
 */
#include "RightView/Uninstall/Tool/UninstallDeleteProgress.h"

#include "Public/CommUti.h"

void UninstallDeleteProgress::start(qsizetype count)
{
    m_allSelectCount = qint32(count);
    m_deleteCount = 0;
    m_failedCount = 0;
    m_totalSize = 0;
}

int UninstallDeleteProgress::report(const YbAppItemPtr& item, bool deleted, bool existedAtStart)
{
    // Failures advance the bar too, so it reaches 100 even when items stay.
    ++m_deleteCount;
    if (!deleted)
        ++m_failedCount;
    else if (existedAtStart && item)
        m_totalSize += CommUti::volSpaceFromString(item->size());
    return percent();
}

int UninstallDeleteProgress::percent() const
{
    if (m_allSelectCount <= 0)
        return 100;
    // Widened before multiplying so that a large count cannot overflow; 2 of 3 reports give 66.
    return int(qint64(m_deleteCount) * 100 / m_allSelectCount);
}

QString UninstallDeleteProgress::endMessage() const
{
    const QString freed = CommUti::convertVolSpace(m_totalSize);
    return m_failedCount > 0 ? failureMessage(freed, m_failedCount) : successMessage(freed);
}

QString UninstallDeleteProgress::successMessage(const QString& freed)
{
    return QStringLiteral("Velmora已成功删除所选应用程序和所有相关文件。释放%1磁盘空间。").arg(freed);
}

QString UninstallDeleteProgress::failureMessage(const QString& freed, qint32 failed)
{
    // The first arg fills %1 with the count, the second %2 with the size, so their order matters.
    return QStringLiteral("Velmora已删除所选应用程序的部分文件，另有%1项未能删除。释放%2磁盘空间。").arg(failed).arg(freed);
}

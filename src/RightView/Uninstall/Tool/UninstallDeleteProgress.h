#pragma once

#include "RightView/Uninstall/Tool/YbAppItem.h"

#include <QString>
#include <QtGlobal>

// The count of an uninstall's reports: how far it is, how many bytes it freed and how many items
// failed, and the end message that follows from it. Main thread.
class UninstallDeleteProgress
{
public:
    // A new run over count items.
    void start(qsizetype count);

    // One item's report. A deleted item that was there when its removal started adds the bytes of
    // its size text to the freed total; a failed one counts among the failures. Answers the
    // percent: the whole part of reports × 100 / items.
    int report(const YbAppItemPtr& item, bool deleted, bool existedAtStart);

    qint32 allSelectCount() const { return m_allSelectCount; }
    qint32 deleteCount() const { return m_deleteCount; }
    qint32 failedCount() const { return m_failedCount; }
    quint64 totalSize() const { return m_totalSize; }
    int percent() const;

    // "Velmora已成功删除所选应用程序和所有相关文件。释放%@磁盘空间。" when every item went, else
    // the failure variant with the number of items that stayed.
    QString endMessage() const;
    static QString successMessage(const QString& freed);
    static QString failureMessage(const QString& freed, qint32 failed);

private:
    qint32 m_allSelectCount = 0;
    qint32 m_deleteCount = 0;
    qint32 m_failedCount = 0;
    quint64 m_totalSize = 0;
};

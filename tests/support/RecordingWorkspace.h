#pragma once

#include "Platform/Workspace.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <mutex>

// Records every link, file and folder the program asks the desktop to open or show, and opens
// nothing. A test hands it to what it builds.
class RecordingWorkspace : public Workspace
{
public:
    bool openUrl(const QUrl& url) override
    {
        std::lock_guard lock(m_mutex);
        m_opened.append(url);
        return true;
    }

    bool openFile(const QString& path) override
    {
        std::lock_guard lock(m_mutex);
        m_openedFiles.append(path);
        return true;
    }

    bool selectFile(const QString& path) override
    {
        std::lock_guard lock(m_mutex);
        m_selectedFiles.append(path);
        return true;
    }

    QList<QUrl> opened() const
    {
        std::lock_guard lock(m_mutex);
        return m_opened;
    }

    // The paths given to openFile, in order.
    QStringList openedFiles() const
    {
        std::lock_guard lock(m_mutex);
        return m_openedFiles;
    }

    // The paths given to selectFile, in order.
    QStringList selectedFiles() const
    {
        std::lock_guard lock(m_mutex);
        return m_selectedFiles;
    }

private:
    mutable std::mutex m_mutex;
    QList<QUrl> m_opened;
    QStringList m_openedFiles;
    QStringList m_selectedFiles;
};

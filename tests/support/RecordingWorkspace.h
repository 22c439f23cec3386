#pragma once

#include "Platform/Workspace.h"

#include <QList>
#include <QUrl>
#include <mutex>

// Records every link the program asks the desktop to open, and opens nothing. Installed as the
// shared workspace while the object lives.
class RecordingWorkspace : public Workspace
{
public:
    RecordingWorkspace() { Workspace::setShared(this); }
    ~RecordingWorkspace() override { Workspace::setShared(nullptr); }

    bool openUrl(const QUrl& url) override
    {
        std::lock_guard lock(m_mutex);
        m_opened.append(url);
        return true;
    }

    QList<QUrl> opened() const
    {
        std::lock_guard lock(m_mutex);
        return m_opened;
    }

private:
    mutable std::mutex m_mutex;
    QList<QUrl> m_opened;
};

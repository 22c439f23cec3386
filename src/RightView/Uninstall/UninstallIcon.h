#pragma once

#include <QIcon>
#include <QString>

// The icon the uninstaller's lists show for a path: the application image for an application
// bundle, else the desktop's icon for the file or folder. Made once per path; main thread only.
class UninstallIcon
{
public:
    UninstallIcon() = delete;
    static QIcon forPath(const QString& path);
};

#pragma once

#include <QString>
#include <QUrl>
#include <memory>

// The desktop's workspace: opening a link with the program the desktop chose for its kind, opening
// a folder in the file manager and showing an item in it. The Linux backend starts "xdg-open" and
// asks the file manager over the session bus, always with argument vectors; tests hand a
// recorder to what they build, so nothing is launched.
class Workspace
{
public:
    virtual ~Workspace() = default;

    // Hands url to the desktop's handler and returns at once. Answers whether a handler could be
    // started; a link without a scheme is refused.
    virtual bool openUrl(const QUrl& url) = 0;

    // Opens path with the desktop's handler for it, which for a folder is the file manager, and
    // returns at once. Answers whether the handler could be started; an empty path is refused.
    virtual bool openFile(const QString& path) = 0;

    // Shows the item at path selected in a file manager window, and returns at once. When the
    // desktop's file manager cannot be asked for that, the folder holding the item is opened
    // instead. Answers whether the request could be made; an empty path is refused.
    virtual bool selectFile(const QString& path) = 0;
};

// The desktop backend (the desktop's opener and file manager). PlatformServices::system() makes
// the program's one; a window that opens links is handed it.
std::unique_ptr<Workspace> makeDesktopWorkspace();

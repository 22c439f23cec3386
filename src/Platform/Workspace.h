#pragma once

#include <QUrl>

// The desktop's workspace: opening a link with the program the desktop chose for its kind. The
// Linux backend starts "xdg-open" with the link as its one argument; tests install a recorder so
// nothing is launched.
class Workspace
{
public:
    virtual ~Workspace() = default;

    // Hands url to the desktop's handler and returns at once. Answers whether a handler could be
    // started; a link without a scheme is refused.
    virtual bool openUrl(const QUrl& url) = 0;

    static Workspace& shared();
    static void setShared(Workspace* workspace); // nullptr restores the desktop backend
};

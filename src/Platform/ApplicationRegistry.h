#pragma once

#include <QString>
#include <QStringList>
#include <memory>

// Which application is registered for a bundle identifier, as the platform's application database
// answers it. Linux has no such database: the Linux backend builds its own from the application
// folders (walked deeply, package contents skipped) and the listed folders its caller names (their
// top level only), the first bundle found for an identifier winning. It is built on first use and
// again on reload(). Tests hand in a canned map.
class ApplicationRegistry
{
public:
    virtual ~ApplicationRegistry() = default;

    // The path of the application registered for the identifier; "" when there is none.
    virtual QString applicationForBundleIdentifier(const QString& bundleIdentifier) = 0;

    // Reads the application folders again, so applications installed or removed since are seen.
    virtual void reload() = 0;

    // The folders installed applications live in, in search order: "/Applications", the home
    // folder's "Applications", "/System/Applications" and "/System/Library/CoreServices".
    static QStringList applicationFolders(const QString& homeDirectory);
    // Folders whose top level also holds applications, searched after applicationFolders() (those
    // it repeats are skipped). Read at the next load; none until a caller names them.
    static void setListedApplicationFolders(const QStringList& folders);
    // Puts the three system folders under another root folder ("" restores "/"), so tests do not
    // see the machine's own applications.
    static void setSystemRoot(const QString& root);
};

// The Linux backend (the application folders). PlatformServices::system() makes the program's one.
std::unique_ptr<ApplicationRegistry> makeLinuxApplicationRegistry();

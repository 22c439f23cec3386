#pragma once

#include <QString>
#include <QStringList>

// The desktop's own settings application, for a system without the Mac's: the desktop entry of a
// known settings application (GNOME's, KDE's, Xfce's, ...) found in the desktop's application
// folders, and the launcher that starts it.
namespace SettingsApplication {

// Where the desktop keeps its applications and which desktop this is, as the session says.
struct Desktop {
    QStringList applicationFolders; // searched in order: $XDG_DATA_HOME, then each of $XDG_DATA_DIRS
    QStringList currentDesktops;    // $XDG_CURRENT_DESKTOP, split at ":"
    QStringList programFolders;     // $PATH, for an entry's TryExec

    static Desktop fromEnvironment();
};

// The settings applications looked for, by desktop entry, in order.
const QStringList& knownEntries();

// The first known entry, by name, in the first folder that holds one, which is an application
// shown on this desktop (OnlyShowIn and NotShowIn against the current desktops), not Hidden, and
// whose TryExec program is there; "" when there is none.
QString desktopEntry(const Desktop& desktop);

// What starts the desktop's settings application: the desktop's launcher (GLib's "gio launch",
// which starts an entry as the desktop's menus do) with the entry, as an argument vector, the
// program first; empty when there is no such application or no launcher.
QStringList launchCommand(const Desktop& desktop, const QString& launcher = QStringLiteral("/usr/bin/gio"));

} // namespace SettingsApplication

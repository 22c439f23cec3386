#include "Platform/SettingsApplication.h"
#include "support/TempHome.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

const char kGnome[] = "[Desktop Entry]\nName=Settings\nExec=gnome-control-center\nType=Application\n"
                      "OnlyShowIn=GNOME;Unity;\n[Desktop Action panel]\nType=Other\n";
const char kKde[] = "[Desktop Entry]\nName=System Settings\nExec=systemsettings\nType=Application\nOnlyShowIn=KDE;\n";
const char kXfce[] = "[Desktop Entry]\nName=Settings Manager\nExec=xfce4-settings-manager\nType=Application\n"
                     "TryExec=xfce4-settings-manager\nNotShowIn=GNOME;KDE;\n";

// The desktop's folders in a fixture home: its own applications folder first, then the system's.
struct Desktops {
    TempHome home;
    SettingsApplication::Desktop desktop;

    Desktops()
    {
        desktop.applicationFolders = {home.makeDir(QStringLiteral("local/applications")),
                                      home.makeDir(QStringLiteral("share/applications"))};
        desktop.programFolders = {home.makeDir(QStringLiteral("bin"))};
        systemEntry("org.gnome.Settings.desktop", kGnome);
        systemEntry("systemsettings.desktop", kKde);
        systemEntry("xfce-settings-manager.desktop", kXfce);
    }
    QString systemEntry(const char* name, const char* text) const
    {
        return home.writeFile(QStringLiteral("share/applications/") + QLatin1String(name), text);
    }
    QString entry(const QStringList& current)
    {
        desktop.currentDesktops = current;
        return SettingsApplication::desktopEntry(desktop);
    }
};

} // namespace

// The settings application of the desktop the session names: an entry meant for another desktop is
// not taken, nor one whose program is missing.
TEST(SettingsApplication, TheEntryOfThisDesktopsOwnSettings)
{
    Desktops d;
    const QString gnome = d.home.file(QStringLiteral("share/applications/org.gnome.Settings.desktop"));
    const QString kde = d.home.file(QStringLiteral("share/applications/systemsettings.desktop"));
    const QString xfce = d.home.file(QStringLiteral("share/applications/xfce-settings-manager.desktop"));
    EXPECT_EQ(d.entry({QStringLiteral("GNOME")}), gnome);
    EXPECT_EQ(d.entry({QStringLiteral("ubuntu"), QStringLiteral("GNOME")}), gnome);
    EXPECT_EQ(d.entry({QStringLiteral("KDE")}), kde);
    // Xfce's is meant for any desktop but GNOME's and KDE's; its program is not there yet.
    EXPECT_EQ(d.entry({QStringLiteral("XFCE")}), QString());
    EXPECT_EQ(d.entry({}), QString());
    const QString program = d.home.writeFile(QStringLiteral("bin/xfce4-settings-manager"), "#!/bin/sh\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_EQ(d.entry({QStringLiteral("XFCE")}), xfce);
    EXPECT_EQ(d.entry({}), xfce);
}

// The user's own applications folder comes first: a hidden entry there hides the system's.
TEST(SettingsApplication, TheUsersOwnEntryDecides)
{
    Desktops d;
    d.home.writeFile(QStringLiteral("local/applications/org.gnome.Settings.desktop"),
                     "[Desktop Entry]\nName=Settings\nExec=gnome-control-center\nType=Application\nHidden=true\n");
    EXPECT_EQ(d.entry({QStringLiteral("GNOME")}), QString());
    d.home.writeFile(QStringLiteral("local/applications/org.gnome.Settings.desktop"), kGnome);
    EXPECT_EQ(d.entry({QStringLiteral("GNOME")}), d.home.file(QStringLiteral("local/applications/org.gnome.Settings.desktop")));
}

// It is started through the desktop's launcher, the entry one argument; without a launcher or an
// entry there is nothing to start.
TEST(SettingsApplication, StartedThroughTheDesktopsLauncher)
{
    Desktops d;
    d.desktop.currentDesktops = {QStringLiteral("GNOME")};
    const QString launcher = d.home.writeFile(QStringLiteral("bin/gio"), "#!/bin/sh\n");
    QFile::setPermissions(launcher, QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_EQ(SettingsApplication::launchCommand(d.desktop, launcher),
              (QStringList{launcher, QStringLiteral("launch"), d.home.file(QStringLiteral("share/applications/org.gnome.Settings.desktop"))}));
    EXPECT_EQ(SettingsApplication::launchCommand(d.desktop, d.home.file(QStringLiteral("bin/none"))), QStringList());
    d.desktop.currentDesktops = {QStringLiteral("LXDE")};
    EXPECT_EQ(SettingsApplication::launchCommand(d.desktop, launcher), QStringList());
}

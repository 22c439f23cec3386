// The quick actions on a Mac-shaped disk: the switches of Finder, the Dock and the notification
// centre change the user's own preference files, through the program's services as main builds
// them.

#include "Platform/PreferenceDomains.h"
#include "Platform/PropertyList.h"
#include "Program/ProgramServices.h"
#include "RightView/QuickLink/Tool/QuickActionSwitches.h"

#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

TEST(QuickActions, SwitchTheUsersPreferenceFiles)
{
    // The checks below build on one another: the preference files written by one press are what
    // the later reads see, so the order of the steps matters.
    ProgramServices program;
    PreferenceDomains& preferences = *program.services().preferences;
    ASSERT_TRUE(preferences.systemReadsDomains());
    // A known starting point. ShowPathbar belongs to no switch pressed here and is there to show
    // that a press leaves other keys alone.
    ASSERT_TRUE(PropertyList::writeFile("/Users/demo/Library/Preferences/com.apple.finder.plist",
                                        QVariantMap{{"CreateDesktop", false}, {"ShowPathbar", true}}));

    QuickActionSwitches switches(QuickActionSwitches::Services::from(program.services()));
    for (QuickSwitchId id : {QuickSwitchId::DesktopIcons, QuickSwitchId::HiddenFiles, QuickSwitchId::DoNotDisturb,
                             QuickSwitchId::DockHiding})
        EXPECT_TRUE(switches.read(id).available);
    // This switch is the inverse of its key: CreateDesktop is false, yet the switch reads as on.
    EXPECT_EQ(switches.read(QuickSwitchId::DesktopIcons), (QuickSwitchState{true, true}));

    // The second argument is the state before the press and the answer is the state after it: true
    // gives false, and CreateDesktop turns from false to true.
    EXPECT_EQ(switches.press(QuickSwitchId::DesktopIcons, true), std::optional<bool>(false));
    EXPECT_EQ(*PropertyList::readDictionary("/Users/demo/Library/Preferences/com.apple.finder.plist"),
              (QVariantMap{{"CreateDesktop", true}, {"ShowPathbar", true}}));
    // The Dock's key is not inverted: going from off to on stores autohide as true.
    EXPECT_EQ(switches.press(QuickSwitchId::DockHiding, false), std::optional<bool>(true));
    EXPECT_EQ(PropertyList::readDictionary("/Users/demo/Library/Preferences/com.apple.dock.plist")->value("autohide"),
              QVariant(true));

    // Do-not-disturb lands in this machine's own file in the ByHost folder.
    EXPECT_EQ(switches.press(QuickSwitchId::DoNotDisturb, false), std::optional<bool>(true));
    const QStringList byHost = QDir("/Users/demo/Library/Preferences/ByHost").entryList(QDir::Files);
    // Stops here when the folder is empty, since first() below needs an entry.
    ASSERT_EQ(byHost.size(), 1);
    EXPECT_TRUE(QRegularExpression("^com\\.apple\\.notificationcenterui\\.[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\.plist$")
                    .match(byHost.first())
                    .hasMatch())
        << byHost.first().toStdString();
    EXPECT_EQ(switches.read(QuickSwitchId::DoNotDisturb), (QuickSwitchState{true, true}));
}

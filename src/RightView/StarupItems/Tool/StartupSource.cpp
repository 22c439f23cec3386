/*
 * Holds the fixed list of startup-item sources, each row pairing a way of reading with the folder
 * accessor it applies to.
 */
#include "RightView/StarupItems/Tool/StartupSource.h"

const std::vector<StartupSource>& StartupSource::table()
{
    using Source = JtLoginStartItem::Source;
    using F = StartupItemFolders;
    // Built once at the first call and shared afterwards. The rows hold pointers to member
    // functions, not paths, so one table serves any StartupItemFolders; a reader must test folder
    // for null before calling it.
    static const std::vector<StartupSource> sources = {
        {Source::LoginItem, Read::SessionLoginItems, nullptr, -1},
        {Source::LaunchAgent, Read::PropertyLists, &F::userLaunchAgents, 1},
        {Source::LaunchAgent, Read::PropertyLists, &F::localLaunchAgents, 1},
        {Source::LaunchAgent, Read::SupportFolder, &F::userApplicationSupport, 1},
        {Source::LaunchAgent, Read::SupportFolder, &F::localApplicationSupport, 1},
        {Source::LaunchAgent, Read::SupportFolder, &F::userApplicationServices, 1},
        {Source::LaunchAgent, Read::SupportFolder, &F::localApplicationServices, 1},
        {Source::LaunchAgent, Read::ApplicationLoginItems, &F::applicationsFolder, 1},
        {Source::LaunchDaemon, Read::PropertyLists, &F::launchDaemons, 2},
        {Source::PrivilegedHelperTool, Read::HelperTools, &F::privilegedHelperTools, -1},
    };
    return sources;
}

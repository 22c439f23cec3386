/*
 * Creates the program's real backends once and hands out plain pointers to them. The first call of
 * system() constructs the static SystemBackends, and later calls fill a new PlatformServices with
 * the same addresses. Ownership stays with the static object, so a caller may replace a pointer in
 * its own copy without affecting other callers, but must delete none.
 */
#include "Program/PlatformServices.h"

#include "Platform/AdministratorScript.h"
#include "Platform/ApplicationRegistry.h"
#include "Platform/AuthorizationService.h"
#include "Platform/AutostartLoginItemList.h"
#include "Platform/BookmarkService.h"
#include "Platform/CodeSigning.h"
#include "Platform/EraseCalls.h"
#include "Platform/FileOperations.h"
#include "Platform/FolderBatchReader.h"
#include "Platform/HttpClient.h"
#include "Platform/LinuxProcessTable.h"
#include "Platform/MountedVolumes.h"
#include "Platform/NotificationCenter.h"
#include "Platform/OutputVolume.h"
#include "Platform/PathFileSystem.h"
#include "Platform/PreferenceDomains.h"
#include "Platform/RunningApplications.h"
#include "Platform/ScanFileSystem.h"
#include "Platform/SmartPlatform.h"
#include "Platform/SmcTransport.h"
#include "Platform/SystemLoad.h"
#include "Platform/UsageIdSource.h"
#include "Platform/UserDefaults.h"
#include "Platform/VolumeEventSource.h"
#include "Platform/WindowOwners.h"
#include "Platform/Workspace.h"

#include <memory>

namespace {

// The system's backends, one of each.
struct SystemBackends {
    LinuxFileOperations files;
    LinuxScanFileSystem scanFiles;
    LinuxFolderBatchReader folderReader;
    LinuxEraseCalls eraseCalls;
    // The factory functions return these behind their interfaces, so they are held by pointer and
    // die with the struct.
    std::unique_ptr<PathFileSystem> pathFileSystem = makeLinuxPathFileSystem();
    std::unique_ptr<MountedVolumes> mounts = makeLinuxMountedVolumes();
    std::unique_ptr<RunningApplications> running = makeLinuxRunningApplications();
    std::unique_ptr<ApplicationRegistry> applications = makeLinuxApplicationRegistry();
    std::unique_ptr<CodeSigning> codeSigning = makeLinuxCodeSigning();
    AutostartLoginItemList loginItems;
    std::unique_ptr<Workspace> workspace = makeDesktopWorkspace();
    std::unique_ptr<HttpClient> http = makeNetworkHttpClient();
    MachineIdUsageIdSource usageIds;
    LinuxVolumeEventSource volumeEvents;
    SysfsSmartPlatform smart{QStringLiteral("/sys"), QStringLiteral("/proc/self/mountinfo")};
    LinuxPreferenceDomains preferences;
    LinuxProcessTable processes;
    // Gives the pointer a real object even in a session without a client list, so asking it yields
    // an empty set.
    std::unique_ptr<WindowOwners> windowOwners = makeNoWindowOwners();
    LinuxSystemLoad systemLoad;
    LinuxOutputVolume outputVolume;
    HwmonSmcTransport smc{QStringLiteral("/sys")};
    NotificationCenter notifications;
    // Constructing this reads the property list, so the first system() call does file work. The
    // path is built from applicationDomain, a static QString of another source file, so that call
    // belongs after static initialisation.
    UserDefaults defaults{UserDefaults::applicationPlistPath()};
    PolkitAuthorizationService authorization{PkexecAdministratorScript::removalActionId};
    LinuxBookmarkService bookmarks;
};

} // namespace

PlatformServices PlatformServices::system()
{
    // C++ initialises a function's static once, even when several threads make the first call
    // together, and destroys its members in reverse order at normal exit. Nothing may use the
    // pointers after that.
    static SystemBackends b;
    PlatformServices p;
    p.files = &b.files;
    p.scanFiles = &b.scanFiles;
    p.folderReader = &b.folderReader;
    p.eraseCalls = &b.eraseCalls;
    p.pathFileSystem = b.pathFileSystem.get();
    p.mounts = b.mounts.get();
    p.running = b.running.get();
    p.applications = b.applications.get();
    p.codeSigning = b.codeSigning.get();
    p.loginItems = &b.loginItems;
    p.workspace = b.workspace.get();
    p.http = b.http.get();
    p.usageIds = &b.usageIds;
    p.volumeEvents = &b.volumeEvents;
    p.smart = &b.smart;
    p.preferences = &b.preferences;
    p.processes = &b.processes;
    p.windowOwners = b.windowOwners.get();
    p.systemLoad = &b.systemLoad;
    p.outputVolume = &b.outputVolume;
    p.smc = &b.smc;
    p.notifications = &b.notifications;
    p.defaults = &b.defaults;
    p.authorization = &b.authorization;
    p.bookmarks = &b.bookmarks;
    // alerts has not been assigned and is still null here.
    return p;
}

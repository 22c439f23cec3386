/*
 * Fills one AppServices table from the platform backends and from services built over them. The
 * platform pointers are copied first, because the objects made afterwards are constructed from
 * them; this class owns those objects and publishes plain pointers to them in the same table. The
 * backends themselves are only borrowed and must outlive it.
 */
#include "Program/ProgramServices.h"

#include "Auth/FullDiskAccessAuthorizer.h"
#include "Door/GetAuthorization.h"
#include "Public/KwDiskVolums.h"
#include "Public/PzFeatureTracker.h"
#include "Tab/LiSd/SmcDescriptions.h"
#include "Tab/LiSd/TemperatureReader.h"
#include "Tab/Monitor/HqCpuMonitor.h"
#include "Tab/Monitor/HqMemoryMonitor.h"

ProgramServices::ProgramServices() : ProgramServices(PlatformServices::system()) {}

ProgramServices::ProgramServices(const PlatformServices& platform)
{
    AppServices& s = m_services;
    s.files = platform.files;
    s.scanFiles = platform.scanFiles;
    s.folderReader = platform.folderReader;
    s.eraseCalls = platform.eraseCalls;
    s.pathFileSystem = platform.pathFileSystem;
    s.mounts = platform.mounts;
    s.running = platform.running;
    s.applications = platform.applications;
    s.codeSigning = platform.codeSigning;
    s.loginItems = platform.loginItems;
    s.workspace = platform.workspace;
    s.http = platform.http;
    s.alerts = platform.alerts;
    s.volumeEvents = platform.volumeEvents;
    s.smart = platform.smart;
    s.preferences = platform.preferences;
    s.processes = platform.processes;
    s.windowOwners = platform.windowOwners;
    s.systemLoad = platform.systemLoad;
    s.outputVolume = platform.outputVolume;
    s.notifications = platform.notifications;
    s.defaults = platform.defaults;

    // From here on pointers are dereferenced, so even a fake platform must supply workspace, http,
    // usageIds, defaults, files, mounts, authorization, bookmarks, smc and systemLoad. alerts is
    // passed on as a pointer and may be null.
    m_fullDiskAccess = std::make_unique<FullDiskAccessAuthorizer>(*s.workspace);
    s.fullDiskAccess = m_fullDiskAccess.get();
    m_usage = std::make_unique<PzFeatureTracker>(*s.http, *platform.usageIds, *s.defaults);
    s.usage = m_usage.get();
    s.diskListReentry = &m_diskListReentry;
    m_deleter = std::make_unique<GetAuthorization>(GetAuthorizationServices::forFiles(
        *s.files, *s.mounts, s.alerts, *s.defaults, *platform.authorization, *platform.bookmarks));
    s.door = m_deleter.get();
    // The lambda holds a raw pointer to the deleter, so it must not be called once this object is
    // gone.
    s.requestAdministratorRight = [deleter = m_deleter.get()](const QString& prompt) {
        return deleter->requestAuthorizationWithPrompt(prompt);
    };
    m_volumes = std::make_unique<KwDiskVolums>(*s.mounts);
    s.volumes = m_volumes.get();
    m_temperatures = std::make_unique<TemperatureReader>(*platform.smc, SmcDescriptions::defaultLibraryPath());
    s.temperatures = m_temperatures.get();
    m_cpuMonitor = std::make_unique<HqCpuMonitor>(*s.systemLoad);
    s.cpuMonitor = m_cpuMonitor.get();
    m_memoryMonitor = std::make_unique<HqMemoryMonitor>(*s.systemLoad);
    s.memoryMonitor = m_memoryMonitor.get();
}

// Defaulted here, where the owned classes' headers are included, because unique_ptr needs the
// complete type to delete its object.
ProgramServices::~ProgramServices() = default;

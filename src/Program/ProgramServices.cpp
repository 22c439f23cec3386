#include "Program/ProgramServices.h"

#include "Auth/FullDiskAccessAuthorizer.h"
#include "Platform/EraseCalls.h"
#include "Platform/FileOperations.h"
#include "Platform/FolderBatchReader.h"
#include "Platform/HttpClient.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PathFileSystem.h"
#include "Platform/PreferenceDomains.h"
#include "Platform/ScanFileSystem.h"
#include "Platform/UserDefaults.h"
#include "Platform/Workspace.h"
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
    s.files = &FileOperations::shared();
    s.scanFiles = &ScanFileSystem::shared();
    s.folderReader = &FolderBatchReader::shared();
    s.eraseCalls = &EraseCalls::shared();
    s.pathFileSystem = &PathFileSystem::shared();
    s.mounts = platform.mounts;
    s.running = platform.running;
    s.applications = platform.applications;
    s.codeSigning = platform.codeSigning;
    s.loginItems = platform.loginItems;
    s.workspace = &Workspace::shared();
    s.http = &HttpClient::shared();
    s.alerts = platform.alerts;
    s.fullDiskAccess = FullDiskAccessAuthorizer::sharedInstance();
    s.volumeEvents = platform.volumeEvents;
    s.smart = platform.smart;
    s.preferences = &PreferenceDomains::shared();
    s.processes = platform.processes;
    s.windowOwners = platform.windowOwners;
    s.systemLoad = platform.systemLoad;
    s.outputVolume = platform.outputVolume;
    s.notifications = &NotificationCenter::defaultCenter();
    s.defaults = &UserDefaults::standardUserDefaults();
    s.usage = PzFeatureTracker::sharedTracker();

    m_deleter = std::make_unique<GetAuthorization>(GetAuthorizationServices::forFiles(*s.files, *s.mounts, s.alerts, *s.defaults));
    s.door = m_deleter.get();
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

ProgramServices::~ProgramServices() = default;

#pragma once

#include <QString>
#include <atomic>
#include <functional>

class AlertPresenter;
class ApplicationRegistry;
class CodeSigning;
class EraseCalls;
class FileOperations;
class FolderBatchReader;
class FullDiskAccessAuthorizer;
class HqCpuMonitor;
class HqMemoryMonitor;
class HttpClient;
class KwDiskVolums;
class LoginItemList;
class MountedVolumes;
class NotificationCenter;
class OutputVolume;
class PathFileSystem;
class PreferenceDomains;
class ProcessTable;
class PzFeatureTracker;
class RemovalDoor;
class RunningApplications;
class ScanFileSystem;
class SmartPlatform;
class TemperatureReader;
class SystemLoad;
class UserDefaults;
class VolumeEventSource;
class WindowOwners;
class Workspace;

// Everything the program's pages and engines work through, built once by main (ProgramServices)
// and handed to every page's factory and to the status item. A page makes its own Services from
// it; an engine gets what it uses through its constructor, never by looking up a process-wide
// instance. Tests build one from fakes.
//
// Plain pointers to objects that live for the whole run (and one function over one of them);
// copying the struct copies the pointers.
struct AppServices {
    // The platform's services.
    FileOperations* files = nullptr;
    ScanFileSystem* scanFiles = nullptr;
    FolderBatchReader* folderReader = nullptr;
    EraseCalls* eraseCalls = nullptr;
    PathFileSystem* pathFileSystem = nullptr;
    MountedVolumes* mounts = nullptr;
    RunningApplications* running = nullptr;
    ApplicationRegistry* applications = nullptr;
    CodeSigning* codeSigning = nullptr;
    LoginItemList* loginItems = nullptr;
    Workspace* workspace = nullptr;
    HttpClient* http = nullptr;
    AlertPresenter* alerts = nullptr;
    FullDiskAccessAuthorizer* fullDiskAccess = nullptr; // whether the protected folders may be read
    VolumeEventSource* volumeEvents = nullptr; // the desktop's volume mount and unmount notices
    SmartPlatform* smart = nullptr; // the disks' SMART devices
    PreferenceDomains* preferences = nullptr; // the user's preference domains (Finder, the Dock, ...)
    ProcessTable* processes = nullptr;                   // the user's application processes
    WindowOwners* windowOwners = nullptr;                // the processes that own a window
    SystemLoad* systemLoad = nullptr;                    // the processors' ticks and the memory figures
    OutputVolume* outputVolume = nullptr;                // the default sound output's volume
    NotificationCenter* notifications = nullptr;         // the program's notification centre (the desktop's appearance)

    // The program's own services, built from the platform's.
    UserDefaults* defaults = nullptr;
    RemovalDoor* door = nullptr;         // the guarded deleter's face: the one door for every removal
    // Asks for the administrator right with the prompt given (the guarded deleter's rights request);
    // YES when it is held.
    std::function<bool(const QString& prompt)> requestAdministratorRight;
    KwDiskVolums* volumes = nullptr;     // the mounted volumes, for every page and the status item
    PzFeatureTracker* usage = nullptr;   // the feature-use counters
    TemperatureReader* temperatures = nullptr; // the controller's temperature sensors, for the status panel
    HqCpuMonitor* cpuMonitor = nullptr;       // the CPU load, one previous sample for every client
    HqMemoryMonitor* memoryMonitor = nullptr; // the memory figures, for every client
    // Set while the disk page's volume list is being read, and a second apart (CVolumeMgr): one
    // flag for every disk page of the program.
    std::atomic<bool>* diskListReentry = nullptr;
};

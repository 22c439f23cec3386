#pragma once

class AlertPresenter;
class ApplicationRegistry;
class AuthorizationService;
class BookmarkService;
class CodeSigning;
class EraseCalls;
class FileOperations;
class FolderBatchReader;
class HttpClient;
class LoginItemList;
class MountedVolumes;
class NotificationCenter;
class OutputVolume;
class PathFileSystem;
class PreferenceDomains;
class ProcessTable;
class RunningApplications;
class ScanFileSystem;
class SmartPlatform;
class SmcTransport;
class SystemLoad;
class UsageIdSource;
class UserDefaults;
class VolumeEventSource;
class WindowOwners;
class Workspace;

// The platform services ProgramServices is built over: the system's backends in the program
// (system()), with the alert presenter and the window owners the display gives; a test hands its
// fakes in their place. Plain pointers to objects that outlive what is built over them.
struct PlatformServices {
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
    UsageIdSource* usageIds = nullptr; // the machine's id, for the usage report
    VolumeEventSource* volumeEvents = nullptr;
    SmartPlatform* smart = nullptr;
    PreferenceDomains* preferences = nullptr;
    ProcessTable* processes = nullptr;
    WindowOwners* windowOwners = nullptr;
    SystemLoad* systemLoad = nullptr;
    OutputVolume* outputVolume = nullptr;
    SmcTransport* smc = nullptr; // the system management controller, for the temperatures
    NotificationCenter* notifications = nullptr;
    UserDefaults* defaults = nullptr;                // the application's own defaults
    AuthorizationService* authorization = nullptr;   // the guarded deleter's rights
    BookmarkService* bookmarks = nullptr;            // the guarded deleter's kept folders
    AlertPresenter* alerts = nullptr; // none: every alert answers -1

    // Every one the system's backend, all made at the first call and kept for the whole run; no
    // alert presenter, which only a display has. The only place the program makes them.
    static PlatformServices system();
};

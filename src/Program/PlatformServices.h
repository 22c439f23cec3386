#pragma once

class AlertPresenter;
class ApplicationRegistry;
class CodeSigning;
class LoginItemList;
class MountedVolumes;
class OutputVolume;
class ProcessTable;
class RunningApplications;
class SmartPlatform;
class SmcTransport;
class SystemLoad;
class VolumeEventSource;
class WindowOwners;

// The platform services ProgramServices is built over: the system's backends in the program
// (system()), with the alert presenter and the window owners the display gives; a test hands its
// fakes in their place. Plain pointers to objects that outlive what is built over them.
struct PlatformServices {
    MountedVolumes* mounts = nullptr;
    RunningApplications* running = nullptr;
    ApplicationRegistry* applications = nullptr;
    CodeSigning* codeSigning = nullptr;
    LoginItemList* loginItems = nullptr;
    VolumeEventSource* volumeEvents = nullptr;
    SmartPlatform* smart = nullptr;
    ProcessTable* processes = nullptr;
    WindowOwners* windowOwners = nullptr;
    SystemLoad* systemLoad = nullptr;
    OutputVolume* outputVolume = nullptr;
    SmcTransport* smc = nullptr; // the system management controller, for the temperatures
    AlertPresenter* alerts = nullptr; // none: every alert answers -1

    // Every one the system's backend (each made on first use, kept for the whole run); no alert
    // presenter, which only a display has.
    static PlatformServices system();
};

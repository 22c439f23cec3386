/*
 * Gives tests direct references to the platform's real backends. Each function calls
 * PlatformServices::system() and dereferences one pointer field of the answer, so a test works on
 * the backend object itself and not on a copy of it.
 */
#pragma once

#include "Platform/EraseCalls.h"
#include "Platform/FileOperations.h"
#include "Platform/FolderBatchReader.h"
#include "Platform/HttpClient.h"
#include "Platform/MountedVolumes.h"
#include "Platform/PathFileSystem.h"
#include "Platform/ProcessTable.h"
#include "Platform/RunningApplications.h"
#include "Platform/ScanFileSystem.h"
#include "Platform/UserDefaults.h"
#include "Platform/Workspace.h"
#include "Program/PlatformServices.h"

// The system's backends, for a test that works on real files and processes: the ones
// PlatformServices::system() makes for the program.
inline FileOperations& systemFiles() { return *PlatformServices::system().files; }
// As in the other functions here, the pointer is dereferenced without a check, so system() must
// have set this field. Code that takes a whole set of services needs platformWith() instead, which
// mixes these backends with fakes.
inline ScanFileSystem& systemScanFiles() { return *PlatformServices::system().scanFiles; }
inline FolderBatchReader& systemFolderReader() { return *PlatformServices::system().folderReader; }
inline EraseCalls& systemEraseCalls() { return *PlatformServices::system().eraseCalls; }
inline PathFileSystem& systemPathFileSystem() { return *PlatformServices::system().pathFileSystem; }
inline MountedVolumes& systemMounts() { return *PlatformServices::system().mounts; }
inline RunningApplications& systemRunning() { return *PlatformServices::system().running; }
inline ProcessTable& systemProcesses() { return *PlatformServices::system().processes; }
inline Workspace& systemWorkspace() { return *PlatformServices::system().workspace; }
inline HttpClient& systemHttp() { return *PlatformServices::system().http; }

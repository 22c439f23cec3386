#pragma once

#include "Auth/FullDiskAccessAuthorizer.h"
#include "Platform/FileOperations.h"
#include "Platform/ScanFileSystem.h"
#include "Public/KwDiskVolums.h"
#include "RightView/CleanJunker/Tool/FastCleanScanFile.h"
#include "RightView/CleanJunker/Tool/FindJunkerPath.h"
#include "support/SystemBackends.h"
#include "support/TestPlatform.h"

// The junk scanner's services over the platform services a test gives (its fakes, the system's
// backend for any not given), and a volume list over the mounted volumes given. No deleter: a test
// that removes gives its own.
struct JunkServices {
    explicit JunkServices(PlatformServices fakes = {}) : platform(platformWith(fakes)) {}

    PlatformServices platform;
    KwDiskVolums volumes{*platform.mounts};
    FullDiskAccessAuthorizer fullDiskAccess{*platform.workspace};

    FindJunkerPath::Services paths()
    {
        FindJunkerPath::Services services;
        services.files = &systemFiles();
        services.scanFiles = &systemScanFiles();
        services.running = platform.running;
        services.applications = platform.applications;
        services.codeSigning = platform.codeSigning;
        services.volumes = &volumes;
        services.ownNames = {QStringLiteral("com.velmora.Pomvex"), QStringLiteral("Pomvex")}; // the program's
        return services;
    }

    FastCleanScanFile::Services scanner()
    {
        FastCleanScanFile::Services services;
        services.fullDiskAccess = &fullDiskAccess;
        services.paths = paths();
        return services;
    }
};

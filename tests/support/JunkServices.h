#pragma once

#include "Auth/FullDiskAccessAuthorizer.h"
#include "Platform/ApplicationRegistry.h"
#include "Platform/CodeSigning.h"
#include "Platform/FileOperations.h"
#include "Platform/MountedVolumes.h"
#include "Platform/RunningApplications.h"
#include "Platform/ScanFileSystem.h"
#include "Public/KwDiskVolums.h"
#include "RightView/CleanJunker/Tool/FastCleanScanFile.h"
#include "RightView/CleanJunker/Tool/FindJunkerPath.h"

// The junk scanner's services over the platform's services as they are installed when asked (the
// test's fakes, the real ones otherwise), and a volume list over the mounted volumes installed when
// this object is made (declare it after a fake volume list). No deleter: a test that removes
// gives its own.
struct JunkServices {
    KwDiskVolums volumes{MountedVolumes::shared()};

    FindJunkerPath::Services paths()
    {
        FindJunkerPath::Services services;
        services.files = &FileOperations::shared();
        services.scanFiles = &ScanFileSystem::shared();
        services.running = &RunningApplications::shared();
        services.applications = &ApplicationRegistry::shared();
        services.codeSigning = &CodeSigning::shared();
        services.volumes = &volumes;
        services.ownNames = {QStringLiteral("com.velmora.Pomvex"), QStringLiteral("Pomvex")}; // the program's
        return services;
    }

    FastCleanScanFile::Services scanner()
    {
        FastCleanScanFile::Services services;
        services.fullDiskAccess = FullDiskAccessAuthorizer::sharedInstance();
        services.paths = paths();
        return services;
    }
};

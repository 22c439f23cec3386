#include "Program/PlatformServices.h"

#include "Platform/ApplicationRegistry.h"
#include "Platform/CodeSigning.h"
#include "Platform/LoginItemList.h"
#include "Platform/MountedVolumes.h"
#include "Platform/OutputVolume.h"
#include "Platform/ProcessTable.h"
#include "Platform/RunningApplications.h"
#include "Platform/SmartPlatform.h"
#include "Platform/SmcTransport.h"
#include "Platform/SystemLoad.h"
#include "Platform/VolumeEventSource.h"
#include "Platform/WindowOwners.h"

PlatformServices PlatformServices::system()
{
    PlatformServices p;
    p.mounts = &MountedVolumes::shared();
    p.running = &RunningApplications::shared();
    p.applications = &ApplicationRegistry::shared();
    p.codeSigning = &CodeSigning::shared();
    p.loginItems = &LoginItemList::shared();
    p.volumeEvents = &VolumeEventSource::shared();
    p.smart = &SmartPlatform::shared();
    p.processes = &ProcessTable::shared();
    p.windowOwners = &WindowOwners::shared();
    p.systemLoad = &SystemLoad::shared();
    p.outputVolume = &OutputVolume::shared();
    p.smc = &SmcTransport::shared();
    return p;
}

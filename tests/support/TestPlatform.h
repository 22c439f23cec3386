#pragma once

#include "Program/PlatformServices.h"

// The platform services for a ProgramServices a test builds: the fakes the test made, the system's
// backend for every one not given.
inline PlatformServices platformWith(PlatformServices fakes)
{
    const PlatformServices system = PlatformServices::system();
    auto fill = [](auto*& given, auto* backend) {
        if (!given)
            given = backend;
    };
    fill(fakes.mounts, system.mounts);
    fill(fakes.running, system.running);
    fill(fakes.applications, system.applications);
    fill(fakes.codeSigning, system.codeSigning);
    fill(fakes.loginItems, system.loginItems);
    fill(fakes.volumeEvents, system.volumeEvents);
    fill(fakes.smart, system.smart);
    fill(fakes.processes, system.processes);
    fill(fakes.windowOwners, system.windowOwners);
    fill(fakes.systemLoad, system.systemLoad);
    fill(fakes.outputVolume, system.outputVolume);
    fill(fakes.smc, system.smc);
    return fakes;
}

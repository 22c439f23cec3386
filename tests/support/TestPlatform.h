/*
 * Completes a partly filled set of services: pointers the test has set stay, and null ones are
 * taken from the system's set. The argument is a copy, so the caller's own struct keeps its nulls.
 */
#pragma once

#include "Program/PlatformServices.h"

// The platform services for a ProgramServices a test builds: the fakes the test made, the system's
// backend for every one not given.
inline PlatformServices platformWith(PlatformServices fakes)
{
    const PlatformServices system = PlatformServices::system();
    // The field is taken by reference to its pointer, so the assignment changes fakes itself. The
    // two pointer types are deduced separately.
    auto fill = [](auto*& given, auto* backend) {
        if (!given)
            given = backend;
    };
    // Only fields listed here get a backend; a service pointer without a line of its own would
    // stay null when the test leaves it out.
    fill(fakes.files, system.files);
    fill(fakes.scanFiles, system.scanFiles);
    fill(fakes.folderReader, system.folderReader);
    fill(fakes.eraseCalls, system.eraseCalls);
    fill(fakes.pathFileSystem, system.pathFileSystem);
    fill(fakes.mounts, system.mounts);
    fill(fakes.running, system.running);
    fill(fakes.applications, system.applications);
    fill(fakes.codeSigning, system.codeSigning);
    fill(fakes.loginItems, system.loginItems);
    fill(fakes.workspace, system.workspace);
    fill(fakes.http, system.http);
    fill(fakes.usageIds, system.usageIds);
    fill(fakes.volumeEvents, system.volumeEvents);
    fill(fakes.smart, system.smart);
    fill(fakes.preferences, system.preferences);
    fill(fakes.processes, system.processes);
    fill(fakes.windowOwners, system.windowOwners);
    fill(fakes.systemLoad, system.systemLoad);
    fill(fakes.outputVolume, system.outputVolume);
    fill(fakes.smc, system.smc);
    fill(fakes.notifications, system.notifications);
    fill(fakes.defaults, system.defaults);
    fill(fakes.authorization, system.authorization);
    fill(fakes.bookmarks, system.bookmarks);
    return fakes;
}

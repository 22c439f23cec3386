#pragma once

#include "Program/PlatformServices.h"
#include "Public/AppServices.h"

#include <atomic>
#include <memory>

class FullDiskAccessAuthorizer;
class GetAuthorization;

// Builds the program's AppServices from the platform's services it is given (the system's backends
// in the program, a test's fakes in a test), and owns the services it builds itself (the guarded
// deleter, the volume list, the temperatures, the CPU and memory samplers, the full-disk-access
// test, the usage counters, the disk page's re-entry flag). main makes one and keeps it for the
// whole run; no engine or page makes one.
class ProgramServices
{
public:
    ProgramServices(); // over the system's backends
    explicit ProgramServices(const PlatformServices& platform); // each one given (the alerts may be none)
    ~ProgramServices();
    ProgramServices(const ProgramServices&) = delete;
    ProgramServices& operator=(const ProgramServices&) = delete;

    const AppServices& services() const { return m_services; }
    // The guarded deleter whole; the pages and engines get its face (AppServices::door) alone.
    GetAuthorization& deleter() const { return *m_deleter; }

private:
    std::unique_ptr<GetAuthorization> m_deleter;
    std::unique_ptr<KwDiskVolums> m_volumes;
    std::unique_ptr<TemperatureReader> m_temperatures;
    std::unique_ptr<HqCpuMonitor> m_cpuMonitor;
    std::unique_ptr<HqMemoryMonitor> m_memoryMonitor;
    std::unique_ptr<FullDiskAccessAuthorizer> m_fullDiskAccess;
    std::unique_ptr<PzFeatureTracker> m_usage;
    std::atomic<bool> m_diskListReentry{false};
    AppServices m_services;
};

#pragma once

#include "Tab/Monitor/BatteryState.h"
#include "Tab/Monitor/HqCpuMonitor.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

struct AppServices;
struct ProcessResult;
class HqMemoryMonitor;

// The status panel's figures: the CPU load, the memory in use, the CPU temperature and the
// battery's charge and state, as the texts the panel shows. The status item keeps one for the
// whole run; its texts are unset until first computed and never cleared.
//
// A refresh is two steps. sample() does the slow part (a CPU and a memory sample, the temperature,
// the power manager's report) on the thread that calls it, and answers a Sample; the owner hands
// it to the texts on the main thread. The battery texts are taken at once; the CPU and memory
// texts are stored only after the panel has read the others (takeLoad), so the panel shows the
// CPU and memory of the refresh before.
class GetSystemInfo
{
public:
    struct Services {
        HqCpuMonitor* cpuMonitor = nullptr;
        HqMemoryMonitor* memoryMonitor = nullptr;
        // The CPU's temperature in degrees Celsius; nothing when it cannot be read. Unset: never
        // readable.
        std::function<std::optional<float>()> cpuTemperature;
        // Runs a program with its arguments and a time-out in milliseconds (from: with the bound
        // kToolOutputBytes on what it writes).
        std::function<ProcessResult(const QString&, const QStringList&, int)> runTool;

        static Services from(const AppServices& app);
    };

    // What one refresh found. Unset texts leave theirs as they were.
    struct Sample {
        std::optional<QString> cpuB;
        std::optional<QString> memoryB;
        QString cpuTemp;
        QString batteryReport; // empty when the tool failed, took too long or said nothing
    };

    static constexpr int kToolTimeoutMs = 2000;
    // The power manager's report is a few lines; a tool that writes more is stopped.
    static constexpr qint64 kToolOutputBytes = 4096;

    explicit GetSystemInfo(Services services);

    // One refresh's work. Any thread; the samplers it uses take their own locks.
    Sample sample() const;

    // The battery's report and the temperature of a sample, into the texts. Main thread.
    void takeBatteryAndTemperature(const Sample& sample);
    // The CPU and memory texts of a sample. Main thread.
    void takeLoad(const Sample& sample);

    unsigned cpuCount() const { return m_cpuCount; }
    const std::optional<QString>& cpuB() const { return m_cpuB; }
    const std::optional<QString>& memoryB() const { return m_memoryB; }
    const std::optional<QString>& cpuTemp() const { return m_cpuTemp; }
    const std::optional<QString>& batteryB() const { return m_battery.batteryB; }
    const std::optional<QString>& batteryT() const { return m_battery.batteryT; }

    // "12.5%": a share 0 to 1 as a percentage with one decimal, in the C locale.
    static QString percentText(double percent);
    // The CPU text of a sample: the mean of every processor's user and system share, clamped to
    // 0..1; nothing when the sample is missing, empty, or of another number of processors.
    static std::optional<QString> cpuText(const std::optional<QList<CpuShare>>& shares, unsigned cpuCount);

private:
    Services m_services;
    unsigned m_cpuCount = 0;
    std::optional<QString> m_cpuB;
    std::optional<QString> m_memoryB;
    std::optional<QString> m_cpuTemp;
    BatteryState m_battery;
};

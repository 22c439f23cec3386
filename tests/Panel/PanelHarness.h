#pragma once

#include "Platform/ProcessRunner.h"
#include "Tab/Monitor/GetSystemInfo.h"
#include "Tab/Monitor/HqCpuMonitor.h"
#include "Tab/Monitor/HqMemoryMonitor.h"
#include "Tab/StatusView.h"
#include "support/FakeOutputVolume.h"
#include "support/FakeSystemLoad.h"

#include <QThreadPool>
#include <QtEndian>
#include <mutex>

// A machine of two processors and 8 GiB for the status panel: canned /proc texts, a power
// manager's report, a sound output, and a record of the programs the panel runs.
struct PanelHarness {
    FakeSystemLoad load;
    HqCpuMonitor cpu{load};
    HqMemoryMonitor memory{load};
    FakeOutputVolume output;
    std::mutex lock;
    QByteArray report = "Now drawing from 'Battery Power'\n -InternalBattery-0 (id=0)\t85%; discharging; 3:12 remaining present: true\n";
    QByteArray brightnessListing = "display 0: brightness 0.750000\n";
    QStringList ran;
    QStringList started;
    QStringList opened;
    QStringList reported;
    QStringList existing;        // the files that are there
    QStringList desktopSettings; // the command of the desktop's settings application
    int tick = 0;

    PanelHarness()
    {
        load.setProcessorCount(2);
        setBusy(0, 0);
        QByteArray size(8, '\0');
        qToLittleEndian(quint64(8) << 30, size.data());
        load.setSystemValue("hw.memsize", size);
        qToLittleEndian(quint64(4096), size.data());
        load.setSystemValue("hw.pagesize", size);
        load.setMemoryFigures("MemFree: 2097152 kB\nActive: 0 kB\nInactive: 0 kB\nUnevictable: 0 kB\n");
    }

    // Work the panel left running on the global queue still uses this machine: let it end first.
    ~PanelHarness() { QThreadPool::globalInstance()->waitForDone(10000); }

    // The busy ticks of each processor after 100 more ticks.
    void setBusy(int a, int b) { load.setProcessorTicks(busyTicks(a, b)); }
    // The same for each of the next samples in turn, whenever they are taken.
    void setBusyInTurn(const QList<std::pair<int, int>>& busy)
    {
        QList<QByteArray> texts;
        for (const auto& [a, b] : busy)
            texts.append(busyTicks(a, b));
        load.setProcessorTicksInTurn(texts);
    }

    QByteArray busyTicks(int a, int b)
    {
        ++tick;
        return QStringLiteral("cpu  0 0 0 0\ncpu0 %1 0 0 %2\ncpu1 %3 0 0 %4\n")
            .arg(a).arg(100 * tick - a).arg(b).arg(100 * tick - b).toLatin1();
    }

    StatusView::Services services(int refreshMs = 40)
    {
        GetSystemInfo::Services info;
        info.cpuMonitor = &cpu;
        info.memoryMonitor = &memory;
        info.runTool = [this](const QString& program, const QStringList& arguments, int) {
            std::lock_guard l(lock);
            ran.append(program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')));
            ProcessResult result;
            result.started = true;
            result.exitCode = 0;
            result.output = report;
            return result;
        };
        StatusView::Services s;
        s.info = std::make_shared<GetSystemInfo>(info);
        s.output = &output;
        s.runTool = [this](const QString& program, const QStringList& arguments, int) {
            std::lock_guard l(lock);
            ran.append(program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')));
            ProcessResult result;
            result.started = true;
            result.exitCode = 0;
            result.output = arguments.value(0) == QLatin1String("-l") ? brightnessListing : QByteArray();
            return result;
        };
        s.startDetached = [this](const QString& program, const QStringList& arguments) {
            std::lock_guard l(lock);
            started.append(program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')));
            return true;
        };
        s.fileExists = [this](const QString& path) { return existing.contains(path); };
        s.desktopSettings = [this] { return desktopSettings; };
        s.openApplication = [this](const QString& path) { opened.append(path); };
        s.sendUsageReport = [this] { reported.append(QStringLiteral("report")); };
        s.exitProcess = [this](int status) { reported.append(QStringLiteral("exit %1").arg(status)); };
        s.resourcePath = [](const QString& name) { return QStringLiteral("/app/Resources/") + name; };
        s.systemVersion = 1300;
        s.refreshMs = refreshMs;
        return s;
    }

    QStringList ranSoFar()
    {
        std::lock_guard l(lock);
        return ran;
    }
};

#pragma once

// Applications started by a test as its own child processes: copies of `sleep` placed in
// application bundles of a temporary home, so that they are applications as the process table
// tells them, and nothing but the test's own processes is ever signalled.

#include "Platform/ProcessHandle.h"
#include "Platform/ProcessTable.h"
#include "support/BundleFixture.h"
#include "support/TempHome.h"

#include <QFile>
#include <QProcess>
#include <memory>
#include <vector>

class ApplicationChildren
{
public:
    // Starts the bundle "<name>.app" (made on first use) running `sleep seconds`; null when it did
    // not start.
    QProcess* launch(const QString& name, int seconds = 60)
    {
        const QString program = programOf(name);
        auto process = std::make_unique<QProcess>();
        process->start(program, {QString::number(seconds)});
        if (!process->waitForStarted())
            return nullptr;
        m_processes.push_back(std::move(process));
        return m_processes.back().get();
    }

    // The bundle of an application.
    QString bundleOf(const QString& name) { return home.file("Applications/" + name + ".app"); }

    // What the process table says of a child (its name, its bundle, when it started).
    ApplicationProcess entryOf(QProcess* child, const QString& name, quint64 residentBytes = 8 * 1024 * 1024)
    {
        ApplicationProcess entry;
        entry.pid = child->processId();
        entry.startTime = ProcessHandle::startTimeOf(entry.pid);
        entry.name = name;
        entry.path = bundleOf(name);
        entry.residentBytes = residentBytes;
        return entry;
    }

    ~ApplicationChildren()
    {
        for (auto& process : m_processes) {
            process->kill();
            process->waitForFinished();
        }
    }

    TempHome home;

private:
    QString programOf(const QString& name)
    {
        const QString bundle = bundleOf(name);
        const QString program = bundle + "/Contents/MacOS/" + name;
        if (!QFile::exists(program)) {
            writeBundle(bundle, "com.example." + name.toLower(), name);
            QDir().mkpath(bundle + "/Contents/MacOS");
            QFile::copy("/bin/sleep", program);
            QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        return program;
    }

    std::vector<std::unique_ptr<QProcess>> m_processes;
};

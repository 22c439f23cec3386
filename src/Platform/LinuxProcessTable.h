#pragma once

#include "Platform/ProcessTable.h"

#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

// The process table of Linux, read from the process folder (/proc).
//
// A process is pinned before anything is read of what it is: its start time is read first, then
// its owner, program and environment, and the start time again; a process whose start time changed
// meanwhile (it ended and its id was given to another one) is left out of that listing. What a
// process is does not change while it runs the same program, so it is kept from one listing to the
// next by id, start time and command name, and only a process not met before (a new id, a changed
// start time, or a changed command name: it runs another program now) is read; every listing reads
// only each process's short status line, which also gives its resident memory.
class LinuxProcessTable final : public ProcessTable
{
public:
    explicit LinuxProcessTable(QString procRoot = QStringLiteral("/proc"));
    ~LinuxProcessTable() override;

    QList<ApplicationProcess> applicationProcesses(const QSet<qint64>& windowOwners) override;

    // Called with a process's id after what it is was read and before its start time is read again
    // (tests: a process that ends meanwhile and whose id is given to another).
    void setWhileReading(std::function<void(qint64 pid)> whileReading);

private:
    // What a process is, read once while it runs the same program.
    struct Known {
        quint64 startTime = 0;
        std::string command; // its command name when it was read
        bool ours = false;   // the real user's
        QString bundle;      // the application bundle its program lies in, or ""
        QString desktopFile; // the desktop entry it was started from, or ""
        QString executable;  // its program file, or "" when it cannot be read
        QString name;        // the name the desktop shows for it
        QString iconName;
    };
    Known readProcess(int procFolder, qint64 pid, const std::string& command) const;

    const QString m_procRoot;
    std::mutex m_mutex;
    std::unordered_map<qint64, Known> m_known; // what each process met before is, by id
    std::function<void(qint64)> m_whileReading;
};

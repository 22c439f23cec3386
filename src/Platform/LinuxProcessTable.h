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
// meanwhile (it ended and its id was given to another one) is left out of that listing.
//
// What a process is does not change while it runs the same program, so it is kept from one listing
// to the next, by id and start time, and read in full only for a process not met before: a new id,
// a changed start time, or a changed command name (it runs another program now). Most listings read
// nothing of a process met before: the folder's own entry for it (its file number, which the
// listing of the folder gives) is made anew when its id is given to another process, so an
// unchanged entry is the same process. Its short status line (start time, command name, memory) is
// read again only when its entry is new, while it is young (a launcher's child may not have run its
// program yet), while it is listed as an application (its memory, and its start time confirmed), and
// otherwise once every kReadAgainEvery listings (a process that ran another program since).
class LinuxProcessTable final : public ProcessTable
{
public:
    // A process that started less than this long before a listing is read at that listing.
    static constexpr int kYoungSeconds = 10;
    static constexpr int kReadAgainEvery = 8;

    explicit LinuxProcessTable(QString procRoot = QStringLiteral("/proc"));
    ~LinuxProcessTable() override;

    QList<ApplicationProcess> applicationProcesses(const QSet<qint64>& windowOwners) override;

    // Called with a process's id after what it is was read and before its start time is read again
    // (tests: a process that ends meanwhile and whose id is given to another).
    void setWhileReading(std::function<void(qint64 pid)> whileReading);

private:
    // What a process is, read once while it runs the same program.
    struct Known {
        quint64 entry = 0;   // the file number of its entry in the process folder
        quint64 startTime = 0;
        std::string command; // its command name when it was read
        bool ours = false;   // the real user's
        QString bundle;      // the application bundle its program lies in, or ""
        QString desktopFile; // the desktop entry it was started from, or ""
        QString executable;  // its program file, or "" when it cannot be read
        QString name;        // the name the desktop shows for it
        QString iconName;
        quint64 listing = 0; // the last listing that met it
    };
    Known readProcess(int procFolder, qint64 pid, const std::string& command) const;

    const QString m_procRoot;
    std::mutex m_mutex;
    std::unordered_map<qint64, Known> m_known; // what each process met before is, by id
    quint64 m_listings = 0;
    std::function<void(qint64)> m_whileReading;
};

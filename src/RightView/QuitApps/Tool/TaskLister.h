#pragma once

#include "RightView/QuitApps/Tool/TaskManagerInfo.h"

#include <functional>
#include <map>
#include <vector>

class ProcessTable;
class WindowOwners;
struct AppServices;

// The process manager's engine: lists the user's applications (each process pinned as it is
// listed) and force-quits rows. Synchronous: a listing runs on the caller's thread (the page's
// worker); a force quit on the main thread.
class TaskLister
{
public:
    struct Services {
        ProcessTable* processes = nullptr;
        // The processes that own a window, listed as applications too; none when null.
        WindowOwners* windows = nullptr;
        // Sends a signal to a pinned process (the program's: through the handle).
        ProcessSignalSender sendSignal;
        // This program's own process, never listed nor signalled.
        qint64 ownPid = 0;

        static Services from(const AppServices& app);
    };

    // One listing: every application running now, by the process it stands for.
    struct Result {
        std::map<TaskManagerInfo::Key, TaskManagerInfo> applications;
    };

    // What a force quit did.
    struct QuitResult {
        // The rows whose process was sent SIGKILL, or had ended already: they go.
        std::vector<TaskManagerInfo::Key> quit;
        // The rows whose process could not be signalled, with why (an errno value): they stay.
        struct Failure {
            TaskManagerInfo::Key key;
            QString name;
            int error = 0;
        };
        std::vector<Failure> failed;
    };

    // The application itself, never listed by name either.
    static constexpr const char* kOwnName = "Velmora";

    explicit TaskLister(Services services);

    // The applications running now, each a ticked row with its process pinned. A process that
    // cannot be pinned (it ended, or its id now names another process), id 1 and below, this
    // program and a process named as this program are left out.
    Result listApplications() const;

    // Sends SIGKILL to the process of each row, when its pinned process is the row's and still
    // runs. A row whose process ended already counts as quit; one never pinned, of id 1 and below
    // or of this program, or whose signal was refused, as failed.
    QuitResult forceQuit(const std::vector<TaskManagerInfo>& rows) const;

private:
    Services m_services;
};

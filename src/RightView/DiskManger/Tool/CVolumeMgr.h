#pragma once

#include "Platform/Dispatch.h"
#include "RightView/DiskManger/Tool/ExecDiskUtilCommandWithArgs.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <atomic>
#include <functional>
#include <optional>

struct AppServices;

// The size text of a byte count, 1024-based, computed in single precision: "1023 byte",
// "1.00 KB", "1024.00 KB" (1,048,575 bytes), "1.00 MB", "4.66 GB" (5,000,000,000 bytes); no unit
// above GB ("4096.00 GB" for 4 TiB).
QString convertSize2String(quint64 bytes);

// The volumes the disk utility reports, and the one place the disk manager runs the disk utility.
//
// enumDiskVolumesInfo asks for the list of all disks with their partitions and APFS volumes, asks
// for the information of each candidate, drops every system, hidden, auxiliary, image-backed or tiny
// volume by a fixed sequence of rules, and answers one flat dictionary per kept volume (see
// MakeVolumeInfo). Each run's output is read from the tool's standard output in memory; a run that
// fails is no answer. A run that reads (list, info) has a few seconds to answer and is stopped
// after them: a disk utility that hangs never holds the page.
//
// Synchronous: every call blocks its thread while the disk utility runs. Keep it off the main thread.
class CVolumeMgr
{
public:
    // One run of the disk utility (exit status, standard output, standard error).
    using Result = DiskUtilResult;

    struct Services {
        // The program run for every verb.
        QString diskUtility;
        // Set by an accepted enumeration and cleared reentryDelayMs later: while it is set, a new
        // enumeration is declined. The program's one flag (AppServices::diskListReentry) is
        // shared by every CVolumeMgr; nullptr lets every enumeration run.
        std::atomic<bool>* reentryFlag = nullptr;
        // Runs block delayMs later (the program's: on the main run loop). Clears the re-entry flag.
        // When empty, the flag is cleared as the enumeration returns.
        Scheduler scheduleAfter;
        // How long a run that only reads (list, info, listFilesystems) may take before it is killed
        // and counts as no answer; negative waits for ever. The commands that change a volume take
        // the time they need.
        int queryTimeoutMs = -1;

        static Services from(const AppServices& app);
    };

    static constexpr int reentryDelayMs = 1000;
    static constexpr int queryTimeLimitMs = 5000; // the program's query time limit

    explicit CVolumeMgr(Services services);

    // The kept volumes' dictionaries in the disk utility's order. Nothing when the re-entry flag was
    // set at the call (an enumeration started less than a second ago: nothing is run), when the
    // list itself could not be had (the run failed, or its output is not a dictionary), or when any
    // run of it took longer than its time (the enumeration is given up there); an empty list when
    // the disk utility reports no volume that is kept.
    std::optional<QList<QVariantMap>> enumDiskVolumesInfo();

    // "info -plist /dev/<identifier>" as a dictionary; nothing for an empty identifier (nothing is
    // run) or when the run fails or does not answer a dictionary. *timedOut tells a run that took
    // longer than its time.
    std::optional<QVariantMap> EUGetDiskInfo(const QString& deviceIdentifier, bool* timedOut = nullptr) const;

    // The formats the disk utility can make here ("listFilesystems -plist": each entry's
    // "Personality", the name "eraseVolume" takes); nothing when it does not tell.
    std::optional<QStringList> listFilesystems() const;

    // The volume dictionary of one "info" dictionary: "FreeSpace" and "TotalSize" as decimal texts
    // (the free count falls back to "APFSContainerFree" when "FreeSpace" is 0 or missing),
    // "volumeName" ("Untitled" when the volume has none), "volumeTotalSize" and "volumeFreeSize"
    // (convertSize2String), "volumePath" (the "DeviceIdentifier"), and "Writable", "BusProtocol",
    // "Ejectable", "FilesystemName", "DeviceNode", "MountPoint", "ParentWholeDisk", "DiskUUID" as the
    // information holds them (absent when it lacks them).
    static QVariantMap MakeVolumeInfo(const QVariantMap& info);

    // Clears the re-entry flag.
    void changeIValue();

    // Runs the disk utility once with the argument vector (a verb and its operands, e.g. {"unmount",
    // "disk2s1"}), for as long as it takes, and answers how it ended and what it printed. With
    // output, its standard output is handed over as it comes (and is not in the result), and *stop
    // set meanwhile kills it. Whatever it wrote on its standard error is logged. An empty vector runs
    // nothing (Result::started is false).
    Result run(const QStringList& arguments, const std::function<void(const QByteArray& chunk)>& output = {},
               const std::atomic<bool>* stop = nullptr) const;

    const QString& diskUtility() const { return m_services.diskUtility; }

private:
    // Applies the rules to one partition or APFS volume entry of the list; the volume dictionary when
    // the entry is kept.
    struct ListMemory;
    std::optional<QVariantMap> keptVolume(const QVariantMap& entry, ListMemory& memory, bool* timedOut) const;

    Services m_services;
};

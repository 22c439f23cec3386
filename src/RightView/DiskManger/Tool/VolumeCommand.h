#pragma once

#include "RightView/DiskManger/Tool/VolumeIdentity.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <atomic>
#include <functional>

class CVolumeMgr;

// The one place a command acts on a volume the page listed: mount, unmount, eject, rename, erase,
// reformat and first aid all run here, each only after the disk utility was asked about the volume
// again, right before, and still described it as it was listed.

// What the disk utility says about a volume now, against what it was when it was listed.
enum class VolumeCheck {
    Same,        // the same volume: identifier, UUIDs, name, mount point, type and size unchanged
    Changed,     // something else answers to the identifier now, or the volume changed
    Gone,        // the disk utility does not know the identifier any more
    StartVolume, // the start volume (mounted at "/"): nothing that changes a volume acts on it
    NoAnswer,    // the disk utility did not answer in time
};

// One action on one volume: the command lines it runs in turn (an empty one is skipped).
struct VolumeAction {
    QList<QStringList> commands;
    bool changesVolume = true; // everything but a mount: refused on the start volume
    bool detachLast = false;   // the last command is started and not waited for (an APFS reformat)
};

// Where the output of a command goes while it runs (first aid shows it as it comes), and a flag
// that stops it (the page is gone).
struct VolumeCommandOutput {
    std::function<void(const QByteArray& chunk)> chunk;
    const std::atomic<bool>* stop = nullptr;
};

struct VolumeCommandResult {
    VolumeCheck check = VolumeCheck::Gone;
    bool ran = false;       // a command was started
    bool succeeded = false; // every command ended with status 0 (a detached one: it could be started)
    QString failure;        // why the command that failed failed, as the disk utility said it
};

// Asks the disk utility about the volume's identifier and compares. A command that changes the
// volume is refused on the start volume, before anything is run when it was listed as one. Blocks
// while the disk utility runs.
VolumeCheck checkVolume(const CVolumeMgr& engine, const VolumeIdentity& expected, bool changesVolume);

// Checks the volume, then runs the action's commands in turn, stopping at the first that fails.
// With output, each command's standard output is handed over as it comes. Blocks until the last
// command ended (or was started, when detached): keep it off the main thread.
VolumeCommandResult runOnVolume(const CVolumeMgr& engine, const VolumeIdentity& expected, const VolumeAction& action,
                                const VolumeCommandOutput& output = {});

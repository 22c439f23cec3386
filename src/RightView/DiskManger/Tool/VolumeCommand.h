#pragma once

#include "RightView/DiskManger/Tool/DiskPageModel.h"

#include <QStringList>

class CVolumeMgr;

// What the disk utility says about a volume now, against what it was when a dialog opened for it.
enum class VolumeCheck {
    Same,        // the same volume: identifier, UUID, name, mount point and type unchanged
    Changed,     // something else answers to the identifier now, or the volume changed
    Gone,        // the disk utility does not know the identifier any more
    StartVolume, // the start volume (mounted at "/"): nothing destructive acts on it
};

// Runs "info" for the volume's identifier and compares. Blocks while the disk utility runs.
VolumeCheck checkVolume(const CVolumeMgr& engine, const VolumeIdentity& expected);

// checkVolume as a command sees it: a destructive one is refused on the start volume, and a volume
// chosen as the start volume may be checked (not changed) while it still is.
VolumeCheck checkBeforeCommand(const CVolumeMgr& engine, const VolumeIdentity& expected, bool destructive);

// One command on one volume, run only while the volume is still the one expected.
struct VolumeCommandResult {
    VolumeCheck check = VolumeCheck::Gone;
    bool ran = false;       // the command was started
    bool succeeded = false; // it ended with status 0 (for a detached start: it could be started)
};

// Checks the volume (a destructive command is also refused on the start volume), then runs each
// argument vector in turn, stopping at the first that fails; an empty vector is skipped. When
// detachLast is set, the last command is started and not waited for.
VolumeCommandResult runOnVolume(const CVolumeMgr& engine, const VolumeIdentity& expected,
                                const QList<QStringList>& commands, bool destructive, bool detachLast = false);

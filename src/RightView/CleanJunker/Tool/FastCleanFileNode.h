#pragma once

#include "Platform/ItemIdentity.h"

#include <QByteArray>
#include <QString>
#include <functional>

class Error;
enum class RemovalOutcome;
struct ListedFolder;
class MountedVolumes;
class RemovalDoor;

// The junk cleaner's one point of deletion: the clean hands it each selected item, and each
// folder the clean has emptied, one at a time on its worker. Deletion goes through the door with
// its path-safety rules; this adds the argument check, the log line of a failure and
// the promise that a success means the item is no longer there. No state between calls.
class FastCleanFileNode
{
public:
    // Asks for the administrator right with the prompt given; YES when it is held.
    using RightRequest = std::function<bool(const QString& prompt)>;

    // An instance removing through the door, knowing the volumes' trash folders from mounts (none:
    // the home's alone), and asking for the administrator right through requestRight (none: the
    // right counts as refused). Door and mounts are not owned and must outlive it.
    FastCleanFileNode(RemovalDoor* door, MountedVolumes* mounts, RightRequest requestRight = {});
    FastCleanFileNode(const FastCleanFileNode&) = delete;
    FastCleanFileNode& operator=(const FastCleanFileNode&) = delete;

    // Deletes the item at path (a folder with its contents). Answers YES only when nothing is left
    // at path afterwards, also when nothing was there to begin with; a failure is logged. An empty
    // path answers NO without a log line. A trash folder itself is never deleted: emptying the
    // trash removes what lies in it.
    bool removeFile(const QString& path);

    // Deletes an item a scan listed, reached by the bytes of its path, only while it is still the
    // entry the scan found (identity; unknown: whatever is there). Removed only when this removal
    // took it away and nothing is left; WasGone when nothing was there; Changed when another entry
    // is there now or a folder on its path has become a link ("changed since the scan"). Anything
    // but Removed and WasGone is logged. A trash folder itself is refused (Failed).
    RemovalOutcome removeListedItem(const QByteArray& path, const ItemIdentity& identity);

    // removeListedItem for entries of one listed folder (onlyIfEmpty entries as
    // removeListedEmptyFolder): the folder is judged, checked and opened once, and each entry
    // removed relative to it. Each entry's outcome is reported in order, failures logged.
    using EntryOutcome = std::function<void(qsizetype index, RemovalOutcome outcome)>;
    void removeListedEntries(const ListedFolder& batch, const EntryOutcome& report);

    // removeEmptyFolder for a folder a scan listed, only while it is still the folder listed. A
    // folder that still holds entries stays without a log line.
    RemovalOutcome removeListedEmptyFolder(const QByteArray& path, const ItemIdentity& identity);

    // Removes the folder at path only if it is empty at that moment, so a file written into it
    // since the clean looked is kept, folder and all. YES also when nothing is there. Trash folders
    // stay, and the path-safety rules apply as for removeFile.
    bool removeEmptyFolder(const QString& path);

    // Asks for the administrator right first ("需要授权删除缓存文件"), then deletes as removeFile
    // does, without the failure log. Logs "用户拒绝授权" and answers NO when the right is refused.
    bool deleteWithAuthorization(const QString& path);

private:
    // removeListedItem or removeListedEmptyFolder: the trash roots refused, failures logged.
    RemovalOutcome removeListed(const QByteArray& path, const ItemIdentity& identity, bool onlyIfEmpty);
    // The deletion shared by removeFile and deleteWithAuthorization.
    bool deleteItem(const QString& path, Error* error);

    RemovalDoor* const m_door;
    MountedVolumes* const m_mounts;
    const RightRequest m_requestRight;
};

#pragma once

#include "Platform/Error.h"
#include "Platform/ListedItem.h"
#include "Platform/ScanFileSystem.h"
#include "RightView/Duplicate/Tool/AppAttrbItem.h"
#include "RightView/Duplicate/Tool/fileAttrbItem.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <vector>

struct AppServices;
class RemovalDoor;
enum class RemovalOutcome;

// One copy of a duplicate group as the scan listed it: a file or a bundle.
struct DuplicateCopy {
    FileItemPtr file;
    AppItemPtr bundle;

    QByteArray path() const;
    QString displayPath() const;
    const ScanStatus& listed() const;
    // The copy as the guarded deleter takes it: its path and the identity the scan recorded.
    ListedItem listedItem() const;
    bool operator<(const DuplicateCopy& other) const;
    bool operator==(const DuplicateCopy& other) const;
};

// The removal of checked duplicates, on the deletion's worker. Right before a copy is removed it
// must still be the entry the scan listed, unchanged (device, file number, size and modification
// time; for a bundle, every member too), and another copy of its group that is not removed must
// still be there unchanged with the same content byte for byte; copies the user left unchecked are
// tried first as that keeper. Otherwise the copy is kept and reported, so no deletion ever removes
// the last copy of a group. The guarded deleter then removes the copy only while it is still the
// entry listed (its mount included, no link on its path), so nothing that took its place goes.
class DuplicateDeletion
{
public:
    enum class Outcome {
        Removed, // gone
        Changed, // no longer the copy the scan listed (or gone), or its content differs from the keeper's
        LastCopy, // no other copy of its group is left unchanged to keep
        Refused, // the guarded deleter refuses it (its rules: a bundle, for one; a folder of the home inside)
        Failed,  // the guarded deleter tried and did not remove it
    };

    // What the deletion works through. from() gives the program's own.
    struct Services {
        ScanFileSystem* fileSystem = nullptr; // required
        // Removes one listed file or bundle through the guarded deleter, only while it is still
        // the entry listed, and tells what became of it and why it stayed.
        std::function<RemovalOutcome(const ListedItem& item, Error* error)> remove;

        static Services from(const AppServices& app);
        // Checks through the given file system and removes through the given door.
        static Services throughDoor(ScanFileSystem* fileSystem, RemovalDoor* door);
    };

    // Told of each item's outcome, in order, on the deletion's thread; reason: for a refused item,
    // the rule's reason as the deleter gives it, else "".
    struct Sink {
        std::function<void(size_t index, Outcome outcome, const QString& reason)> itemDone;
    };

    struct Result {
        size_t removed = 0;
        // The items kept, by index, with why.
        std::vector<std::pair<size_t, Outcome>> kept;
        bool stopped = false;
    };

    struct Item {
        DuplicateCopy copy;
        // The other copies of its group, each with whether it is checked too.
        std::vector<std::pair<DuplicateCopy, bool>> others;
    };

    explicit DuplicateDeletion(Services services);

    // Removes the items in order until stop is set.
    Result run(const std::vector<Item>& items, const std::atomic<bool>& stop, const Sink& sink = {});
    // One item, after the checks; *reason (when given) as the sink's.
    Outcome removeOne(const Item& item, QString* reason = nullptr);

    // Whether the copy is still as listed (a bundle: its folder and every member).
    bool isUnchanged(const DuplicateCopy& copy);
    // Byte-for-byte equality of two copies as they are now, each still the entry listed.
    bool sameContent(const DuplicateCopy& one, const DuplicateCopy& other);
    bool sameFileContent(const fileAttrbItem& one, const fileAttrbItem& other);

    static QString outcomeText(Outcome outcome);

private:
    bool sameBundleContent(const AppAttrbItem& one, const AppAttrbItem& other);
    // The one call through which every removal goes.
    RemovalOutcome removeThroughDeleter(const DuplicateCopy& copy, Error* error);

    Services m_services;
    std::set<DuplicateCopy> m_removed;
    std::vector<char> m_bufferOne;
    std::vector<char> m_bufferTwo;
};

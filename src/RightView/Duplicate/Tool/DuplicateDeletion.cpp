/*
 * Deletes the checked copies of duplicate groups one at a time, checking anew before each removal
 * that another copy is still there. run() passes items to removeOne(), which rechecks the copy
 * against its scan record, looks for a keeper among the group's others, compares the two in full
 * and only then calls the removal function held in m_services. Copies it removed are remembered in
 * m_removed, so later items, and later runs on the same object, cannot count them as keepers. That
 * set and the two compare buffers carry no lock, so one object serves one thread at a time.
 */
#include "RightView/Duplicate/Tool/DuplicateDeletion.h"

#include "Platform/Log.h"
#include "Public/AppServices.h"
#include "Door/RemovalDoor.h"
#include "RightView/Duplicate/Tool/FindDuplicateApp.h"
#include "RightView/Duplicate/Tool/algorithm.h"

#include <cstring>

namespace {

constexpr qint64 compareChunk = 1 << 20;

} // namespace

DuplicateDeletion::Services DuplicateDeletion::Services::from(const AppServices& app)
{
    return throughDoor(app.scanFiles, app.door);
}

DuplicateDeletion::Services DuplicateDeletion::Services::throughDoor(ScanFileSystem* fileSystem, RemovalDoor* door)
{
    Services services;
    services.fileSystem = fileSystem;
    services.remove = [door](const ListedItem& item, Error* error) {
        return door->remove(item, RemovalMode::Ordinary, error);
    };
    return services;
}

QByteArray DuplicateCopy::path() const { return file ? file->filePath : (bundle ? bundle->DirectoryPath : QByteArray()); }

QString DuplicateCopy::displayPath() const
{
    return file ? file->filePathName : (bundle ? bundle->DirectoryPathName : QString());
}

const ScanStatus& DuplicateCopy::listed() const
{
    static const ScanStatus none;
    return file ? file->listed : (bundle ? bundle->listed : none);
}

ListedItem DuplicateCopy::listedItem() const
{
    const ScanStatus& status = listed();
    return ListedItem(path(), ItemIdentity{status.device, status.inode, status.mountId, status.type});
}

bool DuplicateCopy::operator<(const DuplicateCopy& other) const
{
    // Order and equality go by the address of the shared records, not by path, so m_removed
    // recognises a copy only when both items refer to the same record objects.
    return std::pair(file.get(), bundle.get()) < std::pair(other.file.get(), other.bundle.get());
}

bool DuplicateCopy::operator==(const DuplicateCopy& other) const
{
    return file == other.file && bundle == other.bundle;
}

DuplicateDeletion::DuplicateDeletion(Services services) : m_services(std::move(services)) {}

QString DuplicateDeletion::outcomeText(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Removed:
        return QStringLiteral("removed");
    case Outcome::Changed:
        return QStringLiteral("changed since the scan");
    case Outcome::LastCopy:
        return QStringLiteral("no unchanged copy would be left");
    case Outcome::Refused:
        return QStringLiteral("refused by the path rules");
    case Outcome::Failed:
        return QStringLiteral("not removed");
    }
    return QString();
}

DuplicateDeletion::Result DuplicateDeletion::run(const std::vector<Item>& items, const std::atomic<bool>& stop,
                                                 const Sink& sink)
{
    Result result;
    for (size_t i = 0; i < items.size(); ++i) {
        // Stop is looked at only between items, so a removal already under way is finished and
        // counted; items after the break appear neither in removed nor in kept.
        if (stop.load()) {
            result.stopped = true;
            break;
        }
        QString reason;
        const Outcome outcome = removeOne(items[i], &reason);
        if (outcome == Outcome::Removed) {
            ++result.removed;
        } else {
            result.kept.emplace_back(i, outcome);
            writeLog(QStringLiteral("duplicate kept (%1): %2")
                         .arg(reason.isEmpty() ? outcomeText(outcome) : reason, items[i].copy.displayPath()));
        }
        if (sink.itemDone)
            sink.itemDone(i, outcome, reason);
    }
    return result;
}

DuplicateDeletion::Outcome DuplicateDeletion::removeOne(const Item& item, QString* reason)
{
    if (!isUnchanged(item.copy))
        return Outcome::Changed;
    // Keepers: unchecked copies first, then checked ones not removed yet.
    std::vector<DuplicateCopy> keepers;
    // Two passes put unchecked copies in front: others A (checked) and B (unchecked) give keepers
    // B, A. Copies in m_removed are left out, so when a whole group is checked the last one
    // standing finds no keeper and gets LastCopy.
    for (bool checked : {false, true})
        for (const auto& [other, isChecked] : item.others)
            if (isChecked == checked && !(other == item.copy) && !m_removed.count(other))
                keepers.push_back(other);
    bool differs = false;
    for (const DuplicateCopy& keeper : keepers) {
        if (!isUnchanged(keeper))
            continue;
        // A keeper with other bytes does not end the search, since a later one may still match; it
        // only decides the final answer, Changed instead of LastCopy.
        if (!sameContent(item.copy, keeper)) {
            differs = true;
            continue;
        }
        Error error;
        switch (removeThroughDeleter(item.copy, &error)) {
        case RemovalOutcome::Removed:
            m_removed.insert(item.copy);
            return Outcome::Removed;
        case RemovalOutcome::WasGone: // it went by other hands: this deletion freed nothing
        case RemovalOutcome::Changed:
            return Outcome::Changed;
        case RemovalOutcome::Failed:
            // The door's own word on why it stays (its rules, or a folder of the home met inside the
            // copy) is told as it is: administrator rights would change nothing there.
            if (RemovalDoor::refusalReason(error).isEmpty())
                return Outcome::Failed;
            if (reason)
                *reason = RemovalDoor::refusalReason(error);
            return Outcome::Refused;
        }
        return Outcome::Failed;
    }
    return differs ? Outcome::Changed : Outcome::LastCopy;
}

RemovalOutcome DuplicateDeletion::removeThroughDeleter(const DuplicateCopy& copy, Error* error)
{
    return m_services.remove ? m_services.remove(copy.listedItem(), error) : RemovalOutcome::Failed;
}

bool DuplicateDeletion::isUnchanged(const DuplicateCopy& copy)
{
    ScanFileSystem& fs = *m_services.fileSystem;
    if (copy.file)
        return copy.file->listed.isUnchanged(fs.status(copy.file->filePath, false));
    // The folder itself need only be the same entry; its contents are judged by listing them anew
    // and comparing member by member.
    if (!copy.bundle || !copy.bundle->listed.isSameEntry(fs.status(copy.bundle->DirectoryPath, false)))
        return false;
    AppAttrbItem now;
    FindDuplicateApp lister(fs);
    if (!lister.getAllFilePathName(copy.bundle->DirectoryPath, now)
        || now.AllFileInDirectory.size() != copy.bundle->AllFileInDirectory.size())
        return false;
    // Both listings are walked by index, so they have to come in the same order; a renamed member
    // or one in another position counts as a change.
    for (size_t i = 0; i < now.AllFileInDirectory.size(); ++i) {
        const fileAttrbItem& was = *copy.bundle->AllFileInDirectory[i];
        const fileAttrbItem& is = *now.AllFileInDirectory[i];
        if (was.filePath != is.filePath || !was.listed.isUnchanged(is.listed))
            return false;
    }
    return true;
}

bool DuplicateDeletion::sameContent(const DuplicateCopy& one, const DuplicateCopy& other)
{
    if (one.file && other.file)
        return sameFileContent(*one.file, *other.file);
    if (one.bundle && other.bundle)
        return sameBundleContent(*one.bundle, *other.bundle);
    return false;
}

bool DuplicateDeletion::sameFileContent(const fileAttrbItem& one, const fileAttrbItem& other)
{
    ScanFileSystem& fs = *m_services.fileSystem;
    // Links are compared by the target text they hold, never by opening what they point to.
    if (one.listed.isSymbolicLink() || other.listed.isSymbolicLink()) {
        QByteArray first, second;
        return one.listed.type == other.listed.type && fs.readLink(one.filePath, &first)
            && fs.readLink(other.filePath, &second) && first == second;
    }
    // Never the same file under two names: that would be no copy at all.
    if (one.listed.device == other.listed.device && one.listed.inode == other.listed.inode)
        return false;
    int error = 0;
    auto first = fs.openFile(one.filePath, &error);
    auto second = fs.openFile(other.filePath, &error);
    // The status is taken from the opened handles, so the bytes read below belong to the very
    // files the scan recorded, even if a path was replaced after the earlier checks.
    if (!first || !second || !one.listed.isUnchanged(first->status()) || !other.listed.isUnchanged(second->status())
        || first->status().size != second->status().size)
        return false;
    m_bufferOne.resize(size_t(compareChunk));
    m_bufferTwo.resize(size_t(compareChunk));
    quint64 total = 0;
    for (;;) {
        const qint64 a = algorithm::readFully(*first, m_bufferOne.data(), compareChunk);
        const qint64 b = algorithm::readFully(*second, m_bufferTwo.data(), compareChunk);
        // A negative count has to be ruled out before memcmp, where the cast to size_t would turn
        // it into a huge length.
        if (a < 0 || b < 0 || a != b || std::memcmp(m_bufferOne.data(), m_bufferTwo.data(), size_t(a)) != 0)
            return false;
        total += quint64(a);
        // A short read marks the end. A file of exactly 2 MiB takes two full rounds and a third of
        // 0 bytes, which compares equal and leaves the loop.
        if (a < compareChunk)
            break;
    }
    // Files that grew or shrank together while being read still fail here, as the bytes compared
    // must add up to the scanned size.
    return total == one.listed.size;
}

bool DuplicateDeletion::sameBundleContent(const AppAttrbItem& one, const AppAttrbItem& other)
{
    if (one.listed.isSameEntry(other.listed) || one.AllFileInDirectory.size() != other.AllFileInDirectory.size())
        return false;
    // Members are paired one to one: every match leaves the pool, so two equal files in one bundle
    // need two in the other. Only size, type and content decide a pair, not names or order.
    std::vector<FileItemPtr> pool = other.AllFileInDirectory;
    for (const FileItemPtr& member : one.AllFileInDirectory) {
        bool paired = false;
        for (auto it = pool.begin(); it != pool.end(); ++it) {
            const fileAttrbItem& candidate = **it;
            if (candidate.fileSize != member->fileSize || candidate.listed.type != member->listed.type)
                continue;
            // A member that is a second name of the other's file holds the same bytes.
            const bool equal = (member->listed.isSameEntry(candidate.listed) && member->listed.isUnchanged(candidate.listed))
                || sameFileContent(*member, candidate);
            if (equal) {
                pool.erase(it);
                paired = true;
                break;
            }
        }
        if (!paired)
            return false;
    }
    return true;
}

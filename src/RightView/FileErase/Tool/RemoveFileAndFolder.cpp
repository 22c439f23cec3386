/*
 * Works through an erase list and picks, for each item, between removal as it stands through the
 * door and the secure overwrite. run admits one caller at a time and hands each item to eraseItem,
 * which looks at the entry afresh inside its opened parent folder. The identity seen there goes
 * along to the later steps, so a name taken over by another entry meanwhile does not pass for the
 * listed one. The parent folders collect in a map keyed by file system, which run flushes after
 * the loop.
 */
#include "RightView/FileErase/Tool/RemoveFileAndFolder.h"

#include "Platform/EraseCalls.h"
#include "Platform/FileOperations.h"
#include "Platform/OpenFolder.h"
#include "Platform/PhysicalPath.h"
#include "Platform/UserDefaults.h"
#include "Public/AppServices.h"
#include "Door/RemovalDoor.h"

#include <QFile>
#include <cerrno>
#include <climits>
#include <sys/stat.h>

namespace {

const QString WipeTimesKey = QStringLiteral("WipeTimes");

// Closes a descriptor of the erase calls when it goes out of scope.
class CallsFd
{
public:
    CallsFd(EraseCalls& calls, int fd) : m_calls(calls), m_fd(fd) {}
    ~CallsFd()
    {
        if (m_fd >= 0)
            m_calls.close(m_fd);
    }
    // A copy would close the same descriptor twice, the second time perhaps after its number had
    // been given out again.
    CallsFd(const CallsFd&) = delete;
    CallsFd& operator=(const CallsFd&) = delete;
    int get() const { return m_fd; }
    void reset(int fd)
    {
        // The held descriptor is closed first, so reset(-1) is an early close after which the
        // destructor does nothing.
        if (m_fd >= 0)
            m_calls.close(m_fd);
        m_fd = fd;
    }

private:
    EraseCalls& m_calls;
    int m_fd;
};

} // namespace

RemoveFileAndFolder::Services RemoveFileAndFolder::Services::from(const AppServices& app)
{
    // The function owns its SecureEraser, so the Services may be copied and kept after this call
    // returns.
    return Services{app.files, app.eraseCalls,
                    [eraser = SecureEraser(SecureEraser::Services::from(app))](const ListedItem& item, int passes) {
                        return eraser.securelyEraseFile(item, passes);
                    },
                    app.defaults, app.door};
}

RemoveFileAndFolder::RemoveFileAndFolder(Services services) : m_services(std::move(services)) {}

RemoveFileAndFolder::Result RemoveFileAndFolder::run(const std::vector<FileObjPtr>& items, const std::atomic<bool>& stop,
                                                     const Sink& sink)
{
    Result result;
    if (items.empty())
        return result;
    bool idle = false;
    // The flag is tested and set in one step: of two threads calling at once, one gets the run and
    // the other returns with started false.
    if (!m_running.compare_exchange_strong(idle, true))
        return result;
    result.started = true;

    std::map<quint64, OpenFolder> touched;
    if (sink.removeProgress)
        sink.removeProgress(items.size() == 1 ? 30.0f : 0.0f, items.front()->url);
    for (size_t index = 0; index < items.size(); ++index) {
        const FileObjPtr& item = items[index];
        const ItemOutcome outcome = eraseItem(*item, &touched);
        const bool success = outcome.success;
        if (result.refusal.isEmpty())
            result.refusal = outcome.refusal;
        item->failStr = !success             ? FileObj::FailText
                        : outcome.mayRemain ? FileObj::MayRemainText
                                            : FileObj::SuccessText;
        result.processed.push_back(item);
        result.failed = result.failed || !success;
        if (sink.itemDone)
            sink.itemDone(item);
        if (!success && sink.haveFailWipe)
            sink.haveFailWipe();
        // Read after the item's reports, so a stop set before the run still lets the first item be
        // erased.
        if (stop)
            break;
        const size_t next = index + 1;
        // Whole-number division: a list of 3 reports 33 after the first item and 66 after the
        // second, and no 100 after the last.
        if (next < items.size() && sink.removeProgress)
            sink.removeProgress(float(unsigned(next * 100 / items.size())), items[next]->url);
    }

    // The flush can take a while on a slow disk: one per file system touched.
    for (auto& [mount, folder] : touched)
        m_services.calls->syncFileSystem(folder);
    result.cancelled = stop;
    // Cleared after the flush, so a new run cannot start while this one is still flushing.
    m_running = false;
    return result;
}

int RemoveFileAndFolder::getWipeTimes() const
{
    if (!m_services.defaults)
        return 1;
    bool ok = false;
    const qlonglong times = m_services.defaults->objectForKey(WipeTimesKey).toLongLong(&ok);
    if (!ok || times <= 0)
        return 1;
    // Capped because a larger value would not fit the int and could come out as a wrong or
    // negative count.
    return times > INT_MAX ? INT_MAX : int(times);
}

RemoveFileAndFolder::ItemOutcome RemoveFileAndFolder::eraseItem(const FileObj& item,
                                                                std::map<quint64, OpenFolder>* touched) const
{
    ItemOutcome outcome;
    FileOperations& files = *m_services.files;
    EraseCalls& calls = *m_services.calls;

    // The bytes read at listing are preferred, since a file name need not survive the trip through
    // QString and back.
    const QByteArray path = item.listed.path.isEmpty() ? QFile::encodeName(item.url) : item.listed.path;
    const QByteArray standard = PhysicalPath::standardForm(path);
    // The root has no parent folder to remove it from; it ends as a failure, like an unusable
    // path.
    if (standard.isEmpty() || standard == "/")
        return outcome;
    const QByteArray name = PhysicalPath::nameOf(standard);
    OpenFolder folder;
    ItemStatus seen;
    if (!files.openFolder(PhysicalPath::folderOf(standard), &folder, nullptr)
        || !files.entryStatus(folder, name, &seen, nullptr)) {
        // Nothing there any more: an item listed empty is gone as asked; one listed holding data
        // cannot be said to have been erased.
        outcome.success = item.size == 0;
        return outcome;
    }
    // An unknown identity cannot be compared, so such an item is taken to be whatever entry has
    // the name now.
    if (item.listed.identity.isKnown() && !item.listed.identity.isSameEntry(seen.identity()))
        return outcome; // another entry has this name now: it is not the one listed

    const ItemIdentity identity = seen.identity();
    // Moves folder into the map, so it must come after the last use of folder. A second item on
    // the same file system adds nothing: the first one's folder serves the flush.
    const auto noteTouched = [&] {
        outcome.mountId = folder.identity().mountId ? folder.identity().mountId : folder.identity().device;
        if (touched && !touched->count(outcome.mountId))
            touched->emplace(outcome.mountId, std::move(folder));
    };
    const auto removeAsIs = [&](bool emptyFolderOnly) {
        Error error;
        outcome.success = m_services.door->removeEntryIn(folder, name, identity,
                                                         emptyFolderOnly ? RemovalMode::ErasedFolder
                                                                         : RemovalMode::Overwritten,
                                                         &error)
                          == RemovalOutcome::Removed;
        if (!outcome.success)
            outcome.refusal = RemovalDoor::refusalReason(error);
        noteTouched();
        return outcome;
    };

    if (S_ISDIR(seen.mode)) {
        // A bundle goes whole, without overwriting; any other folder only once it is empty (its
        // entries come before it in the list), so nothing goes that was not erased.
        return removeAsIs(!standard.endsWith(".app"));
    }
    if (!S_ISREG(seen.mode))
        return removeAsIs(false); // a link as the link, a pipe or device node as the node

    // Owner read and write, given through a handle on the file itself.
    {
        CallsFd handle(calls, calls.openEntry(folder, name));
        ItemStatus st;
        // The mode is changed through a descriptor whose identity was compared, so the change
        // cannot land on a file that has since taken the name. Other bits are kept: 0444 becomes
        // 0644.
        if (handle.get() >= 0 && calls.status(handle.get(), &st) && S_ISREG(st.mode)
            && identity.isSameEntry(st.identity()) && (st.mode & 0600) != 0600)
            calls.changeMode(handle.get(), (st.mode | 0600) & 07777);
    }
    // A file judged not deletable ends as a failure here, before anything is overwritten, though
    // its mode may already have changed.
    if (!files.isDeletableEntry(folder, name))
        return outcome;
    CallsFd writable(calls, calls.openForWriting(folder, name));
    // Only a permission refusal gets a second try, with the mode set to exactly 0600 and the other
    // bits dropped. After a different error writable stays at -1 and the item fails below.
    if (writable.get() < 0 && errno == EACCES) {
        CallsFd handle(calls, calls.openEntry(folder, name));
        ItemStatus st;
        if (handle.get() >= 0 && calls.status(handle.get(), &st) && S_ISREG(st.mode)
            && identity.isSameEntry(st.identity()) && calls.changeMode(handle.get(), 0600))
            writable.reset(calls.openForWriting(folder, name));
    }
    // Opening by name may reach another file, so the check is made on the descriptor itself.
    ItemStatus opened;
    if (writable.get() < 0 || !calls.status(writable.get(), &opened) || !S_ISREG(opened.mode)
        || !identity.isSameEntry(opened.identity()))
        return outcome;
    // It served to prove the file writable and to read its current size and links; the overwrite
    // is given a path and identity instead.
    writable.reset(-1);

    // The branch follows the size now, not the size the row was listed with.
    if (opened.size == 0 && opened.links <= 1)
        return removeAsIs(false);
    // An empty file with a second hard link comes here too. The count is read per item, so a
    // changed setting applies from the next one.
    const int passes = item.isSSD ? 1 : getWipeTimes();
    const SecureEraser::Result erased = m_services.securelyEraseFile(ListedItem(standard, identity), passes);
    outcome.success = erased.erased();
    outcome.mayRemain = erased.mayRemain;
    // Noted whether or not the erase succeeded, so writes made by an unfinished one are flushed
    // too.
    noteTouched();
    return outcome;
}

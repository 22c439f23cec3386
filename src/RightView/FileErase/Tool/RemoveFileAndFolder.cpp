#include "RightView/FileErase/Tool/RemoveFileAndFolder.h"

#include "Platform/Dispatch.h"
#include "Platform/EraseCalls.h"
#include "Platform/FileOperations.h"
#include "Platform/OpenFolder.h"
#include "Platform/PhysicalPath.h"
#include "Platform/UserDefaults.h"
#include "Public/GetAuthorization.h"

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
    CallsFd(const CallsFd&) = delete;
    CallsFd& operator=(const CallsFd&) = delete;
    int get() const { return m_fd; }
    void reset(int fd)
    {
        if (m_fd >= 0)
            m_calls.close(m_fd);
        m_fd = fd;
    }

private:
    EraseCalls& m_calls;
    int m_fd;
};

} // namespace

RemoveFileAndFolder::Services RemoveFileAndFolder::Services::sharedServices()
{
    return Services{&FileOperations::shared(), &EraseCalls::shared(),
                    [](const ListedItem& item, int passes) { return SecureEraser().securelyEraseFile(item, passes); },
                    &UserDefaults::standardUserDefaults(), GetAuthorization::sharedAuthorization()};
}

std::shared_ptr<RemoveFileAndFolder> RemoveFileAndFolder::create(Services services)
{
    return std::make_shared<RemoveFileAndFolder>(std::move(services));
}

RemoveFileAndFolder::RemoveFileAndFolder(Services services) : m_services(std::move(services)) {}

bool RemoveFileAndFolder::benginToTraskWithArr(std::vector<FileObjPtr> items, Sink sink)
{
    if (items.empty() || m_inRun)
        return false;
    m_processed.clear();
    m_items = std::move(items);
    m_sink = std::move(sink);
    m_idx = 0;
    m_failed = false;
    m_inRun = true;
    ++m_generation;
    m_claim = m_generation << 32;
    if (m_sink.removeProgress)
        m_sink.removeProgress(m_items.size() == 1 ? 30.0f : 0.0f, m_items.front()->url);
    runTaskWithPath();
    return true;
}

bool RemoveFileAndFolder::runTaskWithPath()
{
    if (!m_inRun || m_idx >= m_items.size())
        return true;
    const quint64 index = m_idx;
    const quint64 claim = (m_generation << 32) | index;
    FileObjPtr item = m_items[m_idx];
    dispatchAsyncGlobal([self = shared_from_this(), index, claim, item] {
        // One block per item: a block whose item was taken already (it is in work or done, or
        // belongs to an earlier run) does nothing. The next item's block is queued only once this
        // one's item is done, so one item is in work at a time.
        quint64 expected = claim;
        if (!self->m_claim.compare_exchange_strong(expected, claim + 1))
            return;
        self->m_running = true;
        bool success = false;
        {
            std::lock_guard<std::mutex> lock(self->m_touchedMutex);
            success = self->eraseItem(*item, &self->m_touched).success;
        }
        self->m_running = false;
        dispatchAsyncMain([self, index, success] { self->doneErasing(size_t(index), success); });
    });
    return true;
}

void RemoveFileAndFolder::isCancel() { m_cancel = true; }

bool RemoveFileAndFolder::isRunning() const { return m_running; }

int RemoveFileAndFolder::getWipeTimes() const
{
    if (!m_services.defaults)
        return 1;
    bool ok = false;
    const qlonglong times = m_services.defaults->objectForKey(WipeTimesKey).toLongLong(&ok);
    if (!ok || times <= 0)
        return 1;
    return times > INT_MAX ? INT_MAX : int(times);
}

void RemoveFileAndFolder::doneErasing(size_t index, bool success)
{
    if (!m_inRun || index >= m_items.size())
        return;
    const FileObjPtr item = m_items[index];
    item->failStr = success ? FileObj::SuccessText : FileObj::FailText;
    m_processed.push_back(item);
    m_failed = m_failed || !success;
    if (m_sink.itemDone)
        m_sink.itemDone(item);
    if (!success && m_sink.haveFailWipe)
        m_sink.haveFailWipe();

    if (m_cancel) {
        endRun();
        return;
    }
    ++m_idx;
    if (m_idx >= m_items.size()) {
        endRun();
        return;
    }
    const unsigned percent = unsigned(m_idx * 100 / m_items.size());
    if (m_sink.removeProgress)
        m_sink.removeProgress(float(percent), m_items[m_idx]->url);
    runTaskWithPath();
}

void RemoveFileAndFolder::endRun()
{
    // The flush can take a while on a slow disk: it runs on the worker, never on the main thread.
    dispatchAsyncGlobal([self = shared_from_this()] {
        {
            std::lock_guard<std::mutex> lock(self->m_touchedMutex);
            for (auto& [mount, folder] : self->m_touched)
                self->m_services.calls->syncFileSystem(folder);
            self->m_touched.clear();
        }
        dispatchAsyncMain([self] { self->finish(); });
    });
}

void RemoveFileAndFolder::finish()
{
    m_inRun = false;
    Result result;
    result.processed = m_processed;
    result.failed = m_failed;
    result.cancelled = m_cancel;
    if (m_sink.removeObjEnd)
        m_sink.removeObjEnd(result);
}

RemoveFileAndFolder::ItemOutcome RemoveFileAndFolder::eraseItem(const FileObj& item,
                                                                std::map<quint64, OpenFolder>* touched) const
{
    ItemOutcome outcome;
    FileOperations& files = *m_services.files;
    EraseCalls& calls = *m_services.calls;

    const QByteArray path = item.listed.path.isEmpty() ? QFile::encodeName(item.url) : item.listed.path;
    const QByteArray standard = PhysicalPath::standardForm(path);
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
    if (item.listed.identity.isKnown() && !item.listed.identity.isSameEntry(seen.identity()))
        return outcome; // another entry has this name now: it is not the one listed

    const ItemIdentity identity = seen.identity();
    const auto noteTouched = [&] {
        outcome.mountId = folder.identity().mountId ? folder.identity().mountId : folder.identity().device;
        if (touched && !touched->count(outcome.mountId))
            touched->emplace(outcome.mountId, std::move(folder));
    };
    const auto removeAsIs = [&](bool emptyFolderOnly) {
        outcome.success = m_services.door->removeEntryIn(folder, name, identity,
                                                         emptyFolderOnly ? RemovalMode::ErasedFolder
                                                                         : RemovalMode::Overwritten)
                          == RemovalOutcome::Removed;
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
        if (handle.get() >= 0 && calls.status(handle.get(), &st) && S_ISREG(st.mode)
            && identity.isSameEntry(st.identity()) && (st.mode & 0600) != 0600)
            calls.changeMode(handle.get(), (st.mode | 0600) & 07777);
    }
    if (!files.isDeletableEntry(folder, name))
        return outcome;
    CallsFd writable(calls, calls.openForWriting(folder, name));
    if (writable.get() < 0 && errno == EACCES) {
        CallsFd handle(calls, calls.openEntry(folder, name));
        ItemStatus st;
        if (handle.get() >= 0 && calls.status(handle.get(), &st) && S_ISREG(st.mode)
            && identity.isSameEntry(st.identity()) && calls.changeMode(handle.get(), 0600))
            writable.reset(calls.openForWriting(folder, name));
    }
    ItemStatus opened;
    if (writable.get() < 0 || !calls.status(writable.get(), &opened) || !S_ISREG(opened.mode)
        || !identity.isSameEntry(opened.identity()))
        return outcome;
    writable.reset(-1);

    // The branch follows the size now, not the size the row was listed with.
    if (opened.size == 0 && opened.links <= 1)
        return removeAsIs(false);
    const int passes = item.isSSD ? 1 : getWipeTimes();
    const SecureEraser::Result erased = m_services.securelyEraseFile(ListedItem(standard, identity), passes);
    outcome.success = erased.erased();
    noteTouched();
    return outcome;
}

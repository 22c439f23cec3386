// The guarded deleter's removals: each reaches its entry through folders opened without following
// links, after the path-safety rules, and acts on the entry in the folder it opened.

#include "Door/GetAuthorization.h"

#include "Platform/AdministratorScript.h"
#include "Platform/EntryRemoval.h"
#include "Platform/PhysicalPath.h"
#include "Platform/PlatformFolders.h"
#include "Door/KwPathSafety.h"
#include "Door/PathStandardizer.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

namespace {

QString deviceAndInode(quint64 device, quint64 inode)
{
    // Both unsigned 64-bit on Linux: formatted as they are, never sign-extended.
    return QString::asprintf("%llu:%llu", static_cast<unsigned long long>(device), static_cast<unsigned long long>(inode));
}

QString joined(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// A removal that found nothing under the name: the entry went before it could act.
bool vanished(const Error& failure) { return failure.is(Error::PosixDomain, ENOENT); }

bool isPlainName(const QByteArray& name)
{
    const qsizetype size = name.size();
    const char* bytes = name.constData();
    if (size == 0 || std::memchr(bytes, '/', size_t(size)))
        return false;
    return !(bytes[0] == '.' && (size == 1 || (size == 2 && bytes[1] == '.')));
}

// A status built from a listed identity: what the rules and the fallbacks read of it.
ItemStatus statusOf(const ItemIdentity& identity)
{
    ItemStatus status;
    status.device = identity.device;
    status.inode = identity.inode;
    status.mountId = identity.mountId;
    status.mode = identity.type;
    return status;
}

} // namespace

Error GetAuthorization::makeError(const QString& domain, qint64 code, const QString& message, const QString& filePath)
{
    QVariantMap info;
    info.insert(Error::LocalizedDescriptionKey, message);
    if (!filePath.isNull())
        info.insert(Error::FilePathKey, filePath);
    return Error(domain, code, info);
}

Error GetAuthorization::changedError(const QString& path)
{
    return makeError(errorDomain, 1007, QStringLiteral("changed since the scan: ") + path, path);
}

Error GetAuthorization::removalError(const Error& failure, const QString& text)
{
    if (!FileOperations::isProtectedFolder(failure))
        return failure;
    Error error = makeError(errorDomain, 1008, QStringLiteral("其中受保护的文件夹未删除: ") + text, text);
    error.userInfo().insert(failureReasonKey, QStringLiteral("其中含有个人文件夹或其系统文件夹，已保留"));
    return error;
}

// ---- Entry points ----------------------------------------------------------------------------------

void GetAuthorization::counted(RemovalOutcome outcome, bool reportedByAdministrator)
{
    if (outcome == RemovalOutcome::Removed || reportedByAdministrator)
        m_removalCount.fetch_add(1);
}

RemovalOutcome GetAuthorization::remove(const ListedItem& item, RemovalMode mode, Error* error)
{
    return removeItem(item.path, item.displayPath(), item.identity, mode, error).outcome;
}

RemovalCheck GetAuthorization::check(const ListedItem& item, RemovalMode mode)
{
    RemovalCheck answer;
    answer.outcome = removeItem(item.path, item.displayPath(), item.identity, mode, &answer.error, &answer).outcome;
    return answer;
}

RemovalOutcome GetAuthorization::removeEntryIn(const OpenFolder& folder, const QByteArray& name,
                                               const ItemIdentity& expected, RemovalMode mode, Error* error)
{
    const QString text = QFile::decodeName(folder.path() == "/" ? '/' + name : folder.path() + '/' + name);
    if (hasPathRules(mode) || !isPlainName(name)) {
        // A mode with path rules is judged on a path, never on an entry handed over in its folder.
        setError(error, Error::posix(EINVAL, text));
        return RemovalOutcome::Failed;
    }
    // The folder was opened without following a link: the entry's path is its resolved path.
    const QString standardized = PathStandardizer::standardize(text);
    if (isHomeSystemFolder(standardized, standardized) || isHomeSystemFolderEntry(folder, name)) {
        setError(error, refusalError(Verdict::RefusedHomeFolder, text));
        return RemovalOutcome::Failed;
    }
    const RemovalOutcome outcome = removeUnruled(folder, name, expected, mode, error).outcome;
    counted(outcome);
    return outcome;
}

QStringList GetAuthorization::trashRoots(const QString& home) const
{
    return m_services.mounts ? KwTrashRoots(home, *m_services.mounts) : KwTrashRoots(home, {});
}

QStringList GetAuthorization::standardizedTrashRoots() const
{
    QStringList roots;
    for (const QString& root : trashRoots(PlatformFolders::homeDirectory()))
        roots.append(PathStandardizer::standardize(root));
    return roots;
}

bool GetAuthorization::hasPathRules(RemovalMode mode)
{
    switch (mode) {
    case RemovalMode::Overwritten:
    case RemovalMode::ErasedFolder:
    case RemovalMode::Bundle:
    case RemovalMode::LoginItem:
        return false;
    case RemovalMode::Ordinary:
    case RemovalMode::Quick:
    case RemovalMode::EmptyFolder:
        break;
    }
    return true;
}

bool GetAuthorization::deleteItemAtPath(const QString& path, Error* error)
{
    const Removal removal =
        removeItem(QFile::encodeName(PathStandardizer::folded(path)), path, ItemIdentity(), RemovalMode::Ordinary, error);
    // YES also on the administrator removal's report of success alone, as this operation has always
    // answered; the door's remove answers only what this process saw go.
    return removal.outcome == RemovalOutcome::Removed || removal.outcome == RemovalOutcome::WasGone
           || removal.reportedByAdministrator;
}

bool GetAuthorization::synFastRemovePath(const QString& path)
{
    if (path.isEmpty())
        return false;
    return removeItem(QFile::encodeName(PathStandardizer::folded(path)), path, ItemIdentity(), RemovalMode::Quick, nullptr)
               .outcome
           == RemovalOutcome::Removed;
}

void GetAuthorization::removeListedEntries(const ListedFolder& batch, const EntryReport& reportTo)
{
    FileOperations& files = *m_services.files;
    const auto report = [&](qsizetype index, RemovalOutcome outcome, const Error& error) {
        counted(outcome);
        reportTo(index, outcome, error);
    };
    const QString folderText = batch.folder.displayPath();
    const auto reportAll = [&](RemovalOutcome outcome, const Error& error) {
        for (qsizetype i = 0; i < qsizetype(batch.entries.size()); ++i)
            report(i, outcome, error);
    };
    if (batch.folder.path.isEmpty()) {
        reportAll(RemovalOutcome::Failed, makeError(errorDomain, 1001, QStringLiteral("路径无效")));
        return;
    }
    // The folder, once: reached without following a link, and still the folder listed.
    OpenFolder folder;
    Error folderError;
    if (!files.openFolder(batch.folder.path, &folder, &folderError)) {
        if (FileOperations::isNoSuchItem(folderError))
            reportAll(RemovalOutcome::WasGone, Error());
        else if (folderError.is(Error::PosixDomain, ELOOP))
            reportAll(RemovalOutcome::Changed, changedError(folderText));
        else
            reportAll(RemovalOutcome::Failed, folderError);
        return;
    }
    if (batch.folder.identity.isKnown() && !batch.folder.identity.isSameEntry(folder.identity())) {
        reportAll(RemovalOutcome::Changed, changedError(folderText));
        return;
    }
    // The rules depend on the folder's paths and the entry's own name: the folder's part is worked
    // out here, each entry's from its name. The folder as named and as reached are mostly one path,
    // worked out once then.
    const QString folderS = PathStandardizer::standardize(folderText);
    const QString folderR = folder.path() == batch.folder.path
                                ? folderS
                                : PathStandardizer::standardize(QFile::decodeName(folder.path()));
    const bool onePath = folderR == folderS;
    RuleContext context;
    context.protectedFolders = protectedFolders();
    context.folderInBundle =
        KwPathContainsProtectedBundle(folderS) || (!onePath && KwPathContainsProtectedBundle(folderR));
    const QByteArray physicalFolder = folder.path() == "/" ? QByteArray() : folder.path();
    // Every name but these leaves the rules where the folder puts them: the folder is judged once,
    // and each such entry is left with the test of its own file number.
    const QStringList namesJudgedAlone = namesOfRootsIn(folderS, folderR);
    const Verdict folderVerdict = judgeFolderEntries(folder, folderS, folderR, namesJudgedAlone, context);

    // The entry's path as text, for messages: made only when one is written.
    const auto entryText = [&](const ListedFolder::Entry& entry) { return joined(folderText, QFile::decodeName(entry.name)); };
    const auto factsOf = [&](const ListedFolder::Entry& entry, const ItemStatus& status, bool statusRead,
                             const Error& statusError) {
        PathFacts made;
        made.folder = &folder;
        made.name = entry.name;
        made.nameText = QFile::decodeName(entry.name);
        made.physical = physicalFolder + '/' + entry.name;
        made.standardized = joined(folderS, made.nameText);
        made.statusRead = statusRead;
        made.status = status;
        made.statusError = statusError;
        return made;
    };

    // The entries the rules let go as their folder does wait here and go together, each only while
    // it is still the entry listed; they go before any entry judged alone after them, so that
    // every entry is removed, and reported, in the batch's order.
    std::vector<FileOperations::EntryToRemove> waiting;
    std::vector<qsizetype> waitingIndex;
    std::vector<ItemStatus> waitingStatus;
    waiting.reserve(batch.entries.size());
    waitingIndex.reserve(batch.entries.size());
    waitingStatus.reserve(batch.entries.size());
    struct Result {
        bool removed = false;
        Error failure;
    };
    std::vector<Result> results;
    const auto removeWaiting = [&] {
        if (waiting.empty())
            return;
        results.assign(waiting.size(), Result());
        EntryRemoval::removeEntries(files, folder, waiting, *context.protectedFolders,
                                    [&](size_t k, bool removed, const Error& failure) {
            results[k].removed = removed;
            if (!removed)
                results[k].failure = failure;
        });
        for (size_t k = 0; k < waiting.size(); ++k) {
            const qsizetype i = waitingIndex[k];
            const ListedFolder::Entry& entry = batch.entries[size_t(i)];
            const Error& failure = results[k].failure;
            Error error;
            Removal removal;
            if (results[k].removed) {
                removal.outcome = RemovalOutcome::Removed;
            } else if (FileOperations::isChangedItem(failure)) {
                removal.outcome = RemovalOutcome::Changed;
                error = changedError(entryText(entry));
            } else if (vanished(failure)) {
                removal.outcome = RemovalOutcome::WasGone;
            } else if (FileOperations::isProtectedFolder(failure)) {
                error = removalError(failure, entryText(entry)); // no fallback takes the rest
            } else if (!entry.onlyIfEmpty && FileOperations::isPermissionError(failure)) {
                PathFacts entryFacts = factsOf(entry, waitingStatus[k], true, Error());
                entryFacts.resolved = joined(folderR, entryFacts.nameText);
                // Refused for rights.
                removal = removeWithFallbacks(entryFacts, waiting[k].expected, entryText(entry), &error);
            } else {
                error = failure;
            }
            report(i, removal.outcome, error);
        }
        waiting.clear();
        waitingIndex.clear();
        waitingStatus.clear();
    };

    for (qsizetype i = 0; i < qsizetype(batch.entries.size()); ++i) {
        const ListedFolder::Entry& entry = batch.entries[size_t(i)];
        const RemovalMode step = entry.onlyIfEmpty ? RemovalMode::EmptyFolder : RemovalMode::Ordinary;
        // A listed entry is judged as it was listed; the removal acts only while it still is.
        const bool plainName = isPlainName(entry.name);
        ItemStatus status;
        Error statusError;
        bool statusRead = true;
        if (plainName && entry.identity.isKnown())
            status = statusOf(entry.identity);
        else if (plainName)
            statusRead = files.entryStatus(folder, entry.name, &status, &statusError);
        // A protected folder under an ordinary name (a bind mount of the home, say) is refused.
        const bool goesWithFolder = plainName && statusRead && !status.isSymbolicLink()
                                    && !(status.isDirectory() && context.protectedFolders->contains(status.identity()))
                                    && folderVerdict == Verdict::Safe
                                    && !isNameJudgedAlone(entry.name, namesJudgedAlone)
                                    && isOrdinaryFileNumber(status.inode);
        if (goesWithFolder) {
            waiting.push_back({entry.name, status.identity(), entry.onlyIfEmpty});
            waitingIndex.push_back(i);
            waitingStatus.push_back(status);
            continue;
        }
        removeWaiting();
        Error error;
        Removal removal;
        if (!plainName) {
            error = Error::posix(EINVAL, entryText(entry));
            removal.outcome = RemovalOutcome::Failed;
        } else if (statusRead && status.isSymbolicLink()) {
            // A link is judged alone, by where it leads.
            PathFacts linkFacts = factsOf(entry, status, statusRead, statusError);
            completeResolvedPath(linkFacts);
            RuleContext alone;
            removal = removeJudged(linkFacts, judge(linkFacts, alone), entry.identity, entryText(entry), step, &error);
        } else if (statusRead && status.isDirectory() && context.protectedFolders->contains(status.identity())) {
            error = refusalError(Verdict::RefusedHomeFolder, entryText(entry));
        } else if (folderVerdict != Verdict::Safe || !statusRead || isNameJudgedAlone(entry.name, namesJudgedAlone)) {
            PathFacts entryFacts = factsOf(entry, status, statusRead, statusError);
            entryFacts.resolved = joined(folderR, entryFacts.nameText);
            const Verdict verdict = judge(entryFacts, context);
            removal = removeJudged(entryFacts, verdict, entry.identity, entryText(entry), step, &error);
        } else {
            // A file number of the file system's own.
            error = refusalError(Verdict::RefusedFileNumber, entryText(entry));
        }
        report(i, removal.outcome, error);
    }
    removeWaiting();
}

QStringList GetAuthorization::namesOfRootsIn(const QString& folderS, const QString& folderR) const
{
    // An entry's path lies inside a root exactly when its folder's does, or when it is the root
    // itself: its name is the root's last component and its folder the root's folder. The roots
    // built from the home folder and the volumes end in these names wherever they lie: an entry of
    // such a name is judged alone in every folder, so neither is looked up per folder.
    static const QString userId = QString::number(PlatformFolders::realUserId());
    QStringList names{QStringLiteral("Applications"), QStringLiteral(".Trash"), userId};
    const auto lieDirectlyIn = [](const QString& root, const QString& folder) {
        if (folder == QLatin1String("/"))
            return root.size() > 1 && root.lastIndexOf(QLatin1Char('/')) == 0;
        return root.size() > folder.size() + 1 && root.startsWith(folder) && root.at(folder.size()) == QLatin1Char('/')
               && root.indexOf(QLatin1Char('/'), folder.size() + 1) < 0;
    };
    for (const QStringList* roots : {&m_standardWhitelist, &m_standardBlacklist, &m_standardHomeSystemFolders}) {
        for (const QString& root : *roots) {
            if (lieDirectlyIn(root, folderS) || (folderR != folderS && lieDirectlyIn(root, folderR)))
                names.append(PathStandardizer::lastComponent(root));
        }
    }
    return names;
}

GetAuthorization::Verdict GetAuthorization::judgeFolderEntries(const OpenFolder& folder, const QString& folderS,
                                                               const QString& folderR, const QStringList& namesJudgedAlone,
                                                               RuleContext& context) const
{
    // A stand-in entry with a name no rule looks at, and no file number: the rules' verdict on it
    // is theirs on every entry whose name is judged no differently. Safe means "safe when the
    // entry's file number passes", as judge answers Safe only after that test.
    QByteArray name("a");
    while (isNameJudgedAlone(name, namesJudgedAlone))
        name += 'a';
    PathFacts standIn;
    standIn.folder = &folder;
    standIn.name = name;
    standIn.nameText = QString::fromLatin1(name);
    standIn.standardized = joined(folderS, standIn.nameText);
    standIn.resolved = folderR == folderS ? standIn.standardized : joined(folderR, standIn.nameText);
    return judge(standIn, context);
}

bool GetAuthorization::isNameJudgedAlone(const QByteArray& name, const QStringList& namesJudgedAlone)
{
    const bool ascii = std::all_of(name.cbegin(), name.cend(), [](char c) { return uchar(c) < 0x80; });
    if (!ascii) {
        // Compared as the rules see it: as text, and lowered as text (some letters lower to ASCII).
        const QString text = QFile::decodeName(name);
        return namesJudgedAlone.contains(text) || KwPathContainsProtectedBundle(text);
    }
    const QLatin1StringView text(name.constData(), name.size());
    for (const QString& alone : namesJudgedAlone) {
        if (alone.size() == text.size() && alone == text)
            return true;
    }
    // A bundle's extension, compared in lower case (which for ASCII is the comparison without case).
    const char* dotAt = static_cast<const char*>(::memrchr(name.constData(), '.', size_t(name.size())));
    const qsizetype dot = dotAt ? qsizetype(dotAt - name.constData()) : -1;
    if (dot <= 0)
        return false;
    const char* extension = name.constData() + dot + 1;
    const qsizetype length = name.size() - dot - 1;
    const QStringList& bundles = KwProtectedBundleExtensions();
    // Most names end in an extension of a size no bundle's has.
    static const quint64 bundleSizes = [&bundles] {
        quint64 sizes = 0;
        for (const QString& bundle : bundles)
            sizes |= quint64(1) << std::min<qsizetype>(bundle.size(), 63);
        return sizes;
    }();
    if (!(bundleSizes >> std::min<qsizetype>(length, 63) & 1))
        return false;
    return std::any_of(bundles.cbegin(), bundles.cend(), [&](const QString& bundle) {
        if (bundle.size() != length)
            return false;
        for (qsizetype i = 0; i < length; ++i) {
            if (QChar::fromLatin1(extension[i]).toLower() != bundle.at(i))
                return false;
        }
        return true;
    });
}

// ---- The removal of one entry ----------------------------------------------------------------------

GetAuthorization::Removal GetAuthorization::removeItem(const QByteArray& path, const QString& text,
                                                       const ItemIdentity& listed, RemovalMode mode, Error* error,
                                                       RemovalCheck* check)
{
    if (path.isEmpty()) {
        setError(error, makeError(errorDomain, 1001, QStringLiteral("路径无效")));
        return {};
    }
    PathFacts facts = examinePath(path, text);
    RuleContext context;
    // Without the path rules, one of them still holds: the home's own folders, and the folders
    // holding it, never go whole.
    const Verdict verdict = hasPathRules(mode) ? judge(facts, context)
                            : isHomeSystemFolder(facts.standardized, facts.resolved) || isProtectedEntry(facts, context)
                                ? Verdict::RefusedHomeFolder
                                : Verdict::Safe;
    const Removal removal = removeJudged(facts, verdict, listed, text, mode, error, check);
    if (!check)
        counted(removal.outcome, removal.reportedByAdministrator);
    return removal;
}

GetAuthorization::Removal GetAuthorization::removeJudged(PathFacts& facts, Verdict verdict, const ItemIdentity& listed,
                                                         const QString& text, RemovalMode mode, Error* error,
                                                         RemovalCheck* check)
{
    FileOperations& files = *m_services.files;
    const auto outcome = [](RemovalOutcome o) { return Removal{o, false}; };
    // Nothing there when the removal starts (an earlier removal took it, or its folder): gone
    // already, whatever the rules would say of the path.
    if (facts.folder ? !facts.statusRead && FileOperations::isNoSuchItem(facts.statusError)
                     : !facts.physical.isEmpty() && FileOperations::isNoSuchItem(facts.folderError))
        return outcome(RemovalOutcome::WasGone);
    if (isRefusal(verdict)) {
        setError(error, refusalError(verdict, text));
        return {};
    }
    if (!facts.folder) {
        if (FileOperations::isNoSuchItem(facts.folderError))
            return outcome(RemovalOutcome::WasGone);
        if (facts.folderError.is(Error::PosixDomain, ELOOP) && listed.isKnown()) {
            setError(error, changedError(text)); // a folder on its path has become a link
            return outcome(RemovalOutcome::Changed);
        }
        setError(error, facts.folderError);
        return {};
    }
    if (verdict == Verdict::Ask) {
        // The user is asked only about what is there: looked at afresh.
        facts.statusRead = files.entryStatus(*facts.folder, facts.name, &facts.status, &facts.statusError);
    }
    if (!facts.statusRead) {
        if (FileOperations::isNoSuchItem(facts.statusError))
            return outcome(RemovalOutcome::WasGone);
        setError(error, facts.statusError);
        return {};
    }
    if (listed.isKnown() && !listed.isSameEntry(facts.status.identity())) {
        setError(error, changedError(text));
        return outcome(RemovalOutcome::Changed);
    }
    // From here on only this entry goes: every step checks that it is still the one judged (and
    // shown in the alert), however long the user takes to answer.
    const ItemIdentity expected = facts.status.identity();
    if (check) {
        // Everything above is what the removal decides before it acts; the act is foretold.
        check->asks = verdict == Verdict::Ask;
        return outcome(foretell(*facts.folder, facts.status, mode, text, error));
    }
    if (verdict == Verdict::Ask && !confirm(facts)) {
        setError(error, refusalError(Verdict::Ask, text));
        return {};
    }

    const OpenFolder& folder = *facts.folder;
    Error failure;
    bool removed = false;
    switch (mode) {
    case RemovalMode::Ordinary:
        return removeWithFallbacks(facts, expected, text, error);
    case RemovalMode::Overwritten:
    case RemovalMode::ErasedFolder:
    case RemovalMode::Bundle:
    case RemovalMode::LoginItem: {
        const Removal removal = removeUnruled(folder, facts.name, expected, mode, error);
        if (removal.outcome == RemovalOutcome::Changed)
            setError(error, changedError(text));
        return removal;
    }
    case RemovalMode::EmptyFolder:
        removed = EntryRemoval::removeEmptyEntry(files, folder, facts.name, expected, &failure);
        break;
    case RemovalMode::Quick:
        removed = EntryRemoval::removeEntry(files, folder, facts.name, expected, protectedFolders(), &failure);
        if (!removed && !FileOperations::isChangedItem(failure) && !FileOperations::isProtectedFolder(failure)
            && !facts.status.isSymbolicLink()) {
            // Only after the plain removal failed: lift the locks and the owner bits that can block
            // it, on the entry itself, and put them back when the removal still fails.
            SavedAttributes saved;
            files.clearEntryLockFlags(folder, facts.name, &saved);
            files.widenEntryPermissions(folder, facts.name, &saved);
            if (saved.flagsChanged || saved.modeChanged) {
                removed = EntryRemoval::removeEntry(files, folder, facts.name, expected, protectedFolders(), &failure);
                if (!removed)
                    files.restoreEntryAttributes(folder, facts.name, saved);
            }
        }
        break;
    }
    if (removed)
        return outcome(RemovalOutcome::Removed);
    if (FileOperations::isChangedItem(failure)) {
        setError(error, changedError(text));
        return outcome(RemovalOutcome::Changed);
    }
    if (vanished(failure))
        return outcome(RemovalOutcome::WasGone);
    setError(error, removalError(failure, text));
    return {};
}

RemovalOutcome GetAuthorization::foretell(const OpenFolder& folder, const ItemStatus& status, RemovalMode mode,
                                          const QString& text, Error* error) const
{
    // What the file operations refuse of an entry the mode lets go, read from its status: a folder
    // that is itself a mount point (what is mounted there is not ours), and anything but a folder
    // where only an empty folder may go.
    const bool emptyOnly = mode == RemovalMode::EmptyFolder || mode == RemovalMode::ErasedFolder;
    if (emptyOnly && !status.isDirectory()) {
        setError(error, FileOperations::changeError(ENOTDIR, text));
        return RemovalOutcome::Failed;
    }
    const ItemIdentity holder = folder.identity();
    if (status.isDirectory()
        && (holder.device != status.device
            || (holder.mountId && status.mountId && holder.mountId != status.mountId))) {
        setError(error, FileOperations::changeError(emptyOnly ? EBUSY : EXDEV, text));
        return RemovalOutcome::Failed;
    }
    return RemovalOutcome::Removed;
}

GetAuthorization::Removal GetAuthorization::removeUnruled(const OpenFolder& folder, const QByteArray& name,
                                                          const ItemIdentity& expected, RemovalMode mode, Error* error)
{
    FileOperations& files = *m_services.files;
    Error failure;
    const bool removed = mode == RemovalMode::ErasedFolder
                             ? EntryRemoval::removeEmptyEntry(files, folder, name, expected, &failure)
                             : EntryRemoval::removeEntry(files, folder, name, expected, protectedFolders(), &failure);
    if (removed)
        return {RemovalOutcome::Removed, false};
    setError(error, removalError(failure, QFile::decodeName(folder.path() == "/" ? '/' + name
                                                                                : folder.path() + '/' + name)));
    if (FileOperations::isChangedItem(failure))
        return {RemovalOutcome::Changed, false};
    if (vanished(failure))
        return {RemovalOutcome::WasGone, false};
    return {};
}

GetAuthorization::Removal GetAuthorization::removeWithFallbacks(PathFacts& facts, const ItemIdentity& expected,
                                                                const QString& text, Error* error)
{
    FileOperations& files = *m_services.files;
    const OpenFolder& folder = *facts.folder;
    const QByteArray& name = facts.name;
    // Settles a failure that says the entry is not the one judged any more, or not there at all.
    const auto settled = [&](const Error& failure) -> std::optional<Removal> {
        if (FileOperations::isChangedItem(failure)) {
            setError(error, changedError(text));
            return Removal{RemovalOutcome::Changed, false};
        }
        if (vanished(failure))
            return Removal{RemovalOutcome::WasGone, false};
        return std::nullopt;
    };

    // A protected folder met inside the item stays, and nothing below takes the tree by other means.
    const auto keptProtected = [&](const Error& failure) -> std::optional<Removal> {
        if (!FileOperations::isProtectedFolder(failure))
            return std::nullopt;
        setError(error, removalError(failure, text));
        return Removal{};
    };
    const ProtectedFolders protectedNow = protectedFolders();

    Error failure;
    const bool attempted = files.isDeletableEntry(folder, name);
    if (attempted) {
        if (EntryRemoval::removeEntry(files, folder, name, expected, protectedNow, &failure))
            return {RemovalOutcome::Removed, false};
        if (const auto done = settled(failure))
            return *done;
        if (const auto kept = keptProtected(failure))
            return *kept;
    }

    // Directly in a trash folder only a refusal of rights calls for more than the plain removal, and
    // what the widening below cannot mend goes to the administrator.
    const bool trashItem = standardizedTrashRoots().contains(KwParentPath(facts.standardized));
    if (trashItem && attempted && files.isDeletableEntry(folder, name) && !FileOperations::isPermissionError(failure)) {
        setError(error, failure);
        return {};
    }

    if (attempted && !facts.status.isSymbolicLink()) {
        // The entry's own mode may keep its contents: widen what the removal needs, and put it back
        // when that was not enough. The user's own read-only folder needs no password.
        SavedAttributes saved;
        if (files.widenEntryPermissions(folder, name, &saved)) {
            Error retryError;
            if (files.isDeletableEntry(folder, name)
                && EntryRemoval::removeEntry(files, folder, name, expected, protectedNow, &retryError))
                return {RemovalOutcome::Removed, false};
            // Put back only on the entry that was widened: restoring checks that it still is.
            files.restoreEntryAttributes(folder, name, saved);
            if (const auto done = settled(retryError))
                return *done;
            if (const auto kept = keptProtected(retryError))
                return *kept;
            if (!retryError.isNull())
                failure = retryError;
        }
    }

    bool ran = false;
    if (trashItem) {
        if (!KwIsTrashItem(facts.standardized, facts.resolved, {KwParentPath(facts.standardized)})
            || facts.status.isSymbolicLink()) {
            setError(error, makeError(errorDomain, 1002, QStringLiteral("管理员删除仅允许真实废纸篓内的完整项目"), text));
            return {};
        }
        ran = runAdministratorRemoval(text, folder, name, facts.status, error);
    } else {
        if (!attempted)
            failure = FileOperations::changeError(EACCES, QFile::decodeName(facts.physical));
        if (!privilegedRemovalCanHelp(facts.status, failure)) {
            setError(error, failure);
            return {};
        }
        if (!isValidAuth() && !requestAuthorizationWithPrompt(QStringLiteral("需要授权以删除系统文件"), error))
            return {};
        ran = runAdministratorRemoval(text, folder, name, facts.status, error);
    }
    if (!ran)
        return {};
    // The administrator removal reports success; what counts is what this process sees.
    ItemStatus now;
    if (!files.entryStatus(folder, name, &now, nullptr) || !expected.isSameEntry(now.identity()))
        return {RemovalOutcome::Removed, false};
    setError(error, Error::posix(EEXIST, text));
    return {RemovalOutcome::Failed, true};
}

bool GetAuthorization::privilegedRemovalCanHelp(const ItemStatus& status, const Error& failure)
{
    // Root can do what a refusal of rights prevented; it cannot do more for a link (the
    // administrator removal refuses links) or for any other kind of failure.
    if (!FileOperations::isPermissionError(failure) || !m_services.canRaisePrivileges || !m_services.canRaisePrivileges())
        return false;
    return !status.isSymbolicLink();
}

bool GetAuthorization::deleteTrashItemAsAdministrator(const QString& path, Error* error)
{
    const Error refusal = makeError(errorDomain, 1002, QStringLiteral("管理员删除仅允许真实废纸篓内的完整项目"), path);
    const PathFacts facts = examinePath(QFile::encodeName(PathStandardizer::folded(path)), path);
    const QString folder = KwParentPath(facts.standardized);
    // The trash folder is opened without following a link, so one reached through a link fails here.
    if (!standardizedTrashRoots().contains(folder) || !KwIsTrashItem(facts.standardized, facts.resolved, {folder})
        || !facts.folder || !facts.statusRead || facts.status.isSymbolicLink()) {
        setError(error, refusal);
        return false;
    }
    const bool removed = runAdministratorRemoval(path, *facts.folder, facts.name, facts.status, error);
    counted(removed ? RemovalOutcome::Removed : RemovalOutcome::Failed);
    return removed;
}

bool GetAuthorization::runAdministratorRemoval(const QString& callerPath, const OpenFolder& folder,
                                               const QByteArray& name, const ItemStatus& entry, Error* error)
{
    if (entry.isSymbolicLink()) {
        setError(error, makeError(errorDomain, 1002, QStringLiteral("管理员删除仅允许真实废纸篓内的完整项目"), callerPath));
        return false;
    }
    // The folder as it was opened (no link on its way), and the identities it and the entry had
    // when they were judged: the command removes nothing else.
    const QStringList values{QFile::decodeName(folder.path()), QFile::decodeName(name),
                             deviceAndInode(folder.identity().device, folder.identity().inode),
                             deviceAndInode(entry.device, entry.inode)};

    bool succeeded = false;
    QVariantMap errorInfo;
    dispatchSyncMain([&] {
        if (m_cleanupAuthorizationSessionActive && m_cleanupAuthorizationCancelled) {
            errorInfo.insert(AdministratorScript::errorNumberKey, AdministratorScript::userCanceledNumber);
            errorInfo.insert(AdministratorScript::errorMessageKey, QStringLiteral("本轮清理已取消管理员授权"));
            return;
        }
        std::unique_ptr<AdministratorScript> ownScript;
        AdministratorScript* script = nullptr;
        if (m_cleanupAuthorizationSessionActive) {
            if (!m_cleanupAdministratorScript)
                m_cleanupAdministratorScript = m_services.makeAdministratorScript();
            script = m_cleanupAdministratorScript.get();
        } else {
            ownScript = m_services.makeAdministratorScript();
            script = ownScript.get();
        }
        succeeded = script && script->executeOpen(values, &errorInfo);
        if (!succeeded && errorInfo.value(AdministratorScript::errorNumberKey).toInt() == AdministratorScript::userCanceledNumber)
            m_cleanupAuthorizationCancelled = true;
    });
    if (succeeded)
        return true;
    if (!error)
        return false;
    const bool cancelled = errorInfo.contains(AdministratorScript::errorNumberKey)
                           && errorInfo.value(AdministratorScript::errorNumberKey).toInt() == AdministratorScript::userCanceledNumber;
    const QString scriptMessage = errorInfo.value(AdministratorScript::errorMessageKey).toString();
    Error result = cancelled ? makeError(errorDomain, 1003, QStringLiteral("用户取消了管理员删除授权"), callerPath)
                             : makeError(errorDomain, 1004,
                                         scriptMessage.isEmpty() ? QStringLiteral("管理员删除失败") : scriptMessage,
                                         callerPath);
    result.userInfo().insert(appleScriptErrorKey, errorInfo);
    *error = result;
    return false;
}

/*
 * Walks a folder tree depth first and sorts what it meets into two outputs: regular files above a
 * size limit become candidates, while anything inside an .app folder can only add the path of that
 * bundle, once. getCandidates handles the top level, where links to folders are followed;
 * walkFolder recurses below it and passes over links; examine decides on the entries both hand to
 * it. A Walk carries the outputs, the limit and the bundles seen through the recursion. The
 * current path has a lock of its own, so another thread can ask for it during the walk.
 */
#include "RightView/Duplicate/Tool/getFileList.h"

#include "Platform/Log.h"

#include <QFile>
#include <QLoggingCategory>
#include <cerrno>
#include <cstring>

Q_LOGGING_CATEGORY(duplicateWalk, "pomvex.duplicate.walk", QtWarningMsg)

namespace {

// No second slash after the root: "/" and "bin" give "/bin". Paths are compared as bytes later, so
// a folder needs one spelling.
QByteArray joined(const QByteArray& folder, const QByteArray& name)
{
    QByteArray path;
    path.reserve(folder.size() + 1 + name.size());
    path += folder;
    if (!folder.endsWith('/'))
        path += '/';
    path += name;
    return path;
}

// The last dot must stand four bytes before the end: "Maps.APP" has 8 bytes and its dot at 4. Case
// is ignored.
bool hasAppExtension(const QByteArray& name)
{
    const qsizetype dot = name.lastIndexOf('.');
    return dot >= 0 && name.size() - dot == 4 && qstrnicmp(name.constData() + dot + 1, "app", 3) == 0;
}

// Whether one of two resolved folders lies in the other (or they are the same).
bool overlaps(const QByteArray& one, const QByteArray& other)
{
    // The slash test keeps "/data/ab" from counting as inside "/data/a". "/" is tested apart,
    // since the byte after it is no slash.
    auto within = [](const QByteArray& inner, const QByteArray& outer) {
        return inner == outer || outer == "/" || (inner.startsWith(outer) && inner.at(outer.size()) == '/');
    };
    return within(one, other) || within(other, one);
}

} // namespace

// What one walk shares across its folders. bundleSet answers quickly whether a bundle is already
// recorded, while bundles keeps the order in which they were found.
struct getFileList::Walk {
    CandidateFiles& files;
    std::vector<QByteArray>& bundles;
    quint64 limit;
    QSet<QByteArray> bundleSet;
};

const QStringList getFileList::systemFolderNames = {
    QStringLiteral("Library"), QStringLiteral("Developer"), QStringLiteral("System"),
    QStringLiteral("Volumes"), QStringLiteral("bin"),       QStringLiteral("sbin"),
};

getFileList::getFileList(ScanFileSystem& fileSystem) : m_fileSystem(fileSystem) {}

void getFileList::setHomeFolder(const QByteArray& home)
{
    // Stays empty without a home folder, and no walked path equals an empty one.
    m_homeLibrary = home.isEmpty() ? QByteArray() : joined(home, "Library");
}

QString getFileList::m_CurrentPath() const
{
    std::lock_guard<std::mutex> lock(m_pathLock);
    return QFile::decodeName(m_currentPath);
}

void getFileList::setCurrentPath(const QByteArray& path)
{
    std::lock_guard<std::mutex> lock(m_pathLock);
    m_currentPath = path;
}

bool getFileList::IsHiddenFile(const QString& path)
{
    const QStringList components = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& component : components)
        if (component.startsWith(QLatin1Char('.')))
            return true;
    return false;
}

// Only the first component counts, whatever its case: "/system/x" is a system path,
// "/data/Library" is not.
bool getFileList::IsSystemDirectory(const QString& path)
{
    const QStringList components = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (components.isEmpty())
        return false;
    const QString first = components.first().toUpper();
    for (const QString& name : systemFolderNames)
        if (first == name.toUpper())
            return true;
    return false;
}

// Looks at the last component alone, so "/x/A.app/Contents" answers false, as does a path that
// ends in a slash.
bool getFileList::IsAppDirectory(const QString& path)
{
    const QString name = path.section(QLatin1Char('/'), -1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && name.mid(dot + 1).toUpper() == QLatin1String("APP");
}

bool getFileList::HasAppDirectory(const QString& path)
{
    const QStringList components = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& component : components)
        if (component.toUpper().endsWith(QLatin1String(".APP")))
            return true;
    return false;
}

// Answers the outermost bundle: "/x/A.app/Contents/B.app" gives "/x/A.app". Empty when no
// component is a bundle.
QByteArray getFileList::bundlePathOf(const QByteArray& path)
{
    qsizetype start = 0;
    while (start < path.size()) {
        qsizetype end = path.indexOf('/', start);
        if (end < 0)
            end = path.size();
        if (end > start && hasAppExtension(path.mid(start, end - start)))
            return path.left(end);
        start = end + 1;
    }
    return {};
}

bool getFileList::getListAtPath(const QString& path, std::vector<FileItemPtr>& files,
                                std::vector<QByteArray>& bundles, quint64 limit)
{
    CandidateFiles candidates;
    const bool listed = getCandidates(path, candidates, bundles, limit);
    for (size_t i = 0; i < candidates.size(); ++i)
        files.push_back(candidates.record(i));
    return listed;
}

// The top level has rules of its own, so it does not go through walkFolder: links to folders are
// followed, and for "/" the system folders can be left out. False means that the root could not be
// listed; a walk stopped between entries answers true with what it found so far.
bool getFileList::getCandidates(const QString& path, CandidateFiles& files, std::vector<QByteArray>& bundles,
                                quint64 limit)
{
    m_bStopSearch.store(false);
    QByteArray root = QFile::encodeName(path);
    while (root.size() > 1 && root.endsWith('/'))
        root.chop(1);
    setCurrentPath(root);

    std::vector<ScanEntry> entries;
    int error = 0;
    const ScanStatus rootStatus = m_fileSystem.status(root, true);
    // A root on a pseudo file system is answered like a missing folder. A listing that fails
    // without a code becomes EIO, so the test below cannot take it for a success.
    if (rootStatus.isDirectory() && isOnPseudoFileSystem(root))
        error = ENOENT;
    else if (!m_fileSystem.listFolder(root, entries, &error))
        error = error ? error : EIO;
    if (error) {
        writeLog(QStringLiteral("get contents Of Directory At Path failed%1").arg(QString::fromLocal8Bit(std::strerror(error))));
        return false;
    }

    Walk walk{files, bundles, limit, {}};
    Folder top{root};
    const QByteArray rootBundle = bundlePathOf(root);
    const bool wholeDisk = root == "/";
    // Real paths of the trees already taken: the root, then the target of each followed link. With
    // the root /data, a link to /data/y is passed over, a link to /mnt/z is walked, and a later
    // one to /mnt/z/k is passed over, so links do not bring in the same tree twice.
    std::vector<QByteArray> walkedFolders;
    const QByteArray resolvedRoot = m_fileSystem.resolvedPath(root);
    if (!resolvedRoot.isEmpty())
        walkedFolders.push_back(resolvedRoot);

    for (const ScanEntry& entry : entries) {
        if (m_bStopSearch.load())
            break;
        QByteArray full = joined(root, entry.name);
        ScanStatus status = entry.status;
        const bool isLink = status.isSymbolicLink();
        // The listing describes the link itself, but its target decides how it is treated; a
        // broken link fails the next test.
        if (isLink)
            status = m_fileSystem.status(full, true);
        if (!status.exists()) {
            writeLog(QStringLiteral("directory not exsts:%1").arg(QFile::decodeName(full)));
            continue;
        }
        const bool hidden = entry.name.startsWith('.') || full == m_homeLibrary;
        if (status.isDirectory()) {
            if (!m_searchHiddenFile && hidden)
                continue;
            if (!m_searchSystemDirectory && wholeDisk && IsSystemDirectory(QFile::decodeName(full)))
                continue;
            if (isPseudoMount(full, status, rootStatus))
                continue;
            if (isLink) {
                const QByteArray target = m_fileSystem.resolvedPath(full);
                bool covered = target.isEmpty();
                for (const QByteArray& walked : walkedFolders)
                    covered = covered || overlaps(target, walked);
                if (covered)
                    continue;
                walkedFolders.push_back(target);
                // From here on the real path counts: a link into /x/A.app/Contents is thereby
                // found to lie in the bundle /x/A.app.
                full = target;
            }
            const QByteArray bundle = rootBundle.isEmpty() ? bundlePathOf(full) : rootBundle;
            walkFolder(walk, full, status, hidden, bundle);
            continue;
        }
        // A link to a file is another way to the same bytes, not a copy.
        if (isLink)
            continue;
        examine(walk, top, entry.name, full, status, hidden, rootBundle.isEmpty() ? bundlePathOf(full) : rootBundle);
    }
    files.removeSecondNames();
    return true;
}

bool getFileList::isOnPseudoFileSystem(const QByteArray& path)
{
    return ScanFileSystem::isPseudoFileSystemType(m_fileSystem.fileSystemType(path));
}

bool getFileList::isPseudoMount(const QByteArray& path, const ScanStatus& status, const ScanStatus& parent)
{
    // Only a mount point can start another file system; the mount table is asked only there.
    if (status.mountId == parent.mountId && status.device == parent.device)
        return false;
    return isOnPseudoFileSystem(path);
}

// hidden and bundle carry the state of the folders above down the recursion. The answer is false
// when the folder could not be listed or a stop came before the listing, and true once it was
// listed, even if a stop then cuts the loop short.
bool getFileList::walkFolder(Walk& walk, const QByteArray& folder, const ScanStatus& folderStatus, bool hidden,
                             const QByteArray& bundle)
{
    if (m_bStopSearch.load())
        return false;
    setCurrentPath(folder);
    std::vector<ScanEntry> entries;
    int error = 0;
    if (!m_fileSystem.listFolder(folder, entries, &error)) {
        writeLog(QStringLiteral("get contents Of Directory At Path failed%1").arg(QString::fromLocal8Bit(std::strerror(error))));
        return false;
    }
    Folder here{folder};
    for (const ScanEntry& entry : entries) {
        if (m_bStopSearch.load())
            return true;
        // Links are passed over at this depth, so the recursion cannot run in a circle through
        // them.
        const ScanStatus& status = entry.status;
        if (!status.exists() || status.isSymbolicLink())
            continue;
        const QByteArray path = joined(folder, entry.name);
        const bool childHidden = hidden || entry.name.startsWith('.') || path == m_homeLibrary;
        // Everything below a hidden entry is hidden too.
        if (!m_searchHiddenFile && childHidden)
            continue;
        // A bundle from above is kept, so an .app folder inside another one counts as part of the
        // outer one.
        QByteArray childBundle = bundle;
        if (childBundle.isEmpty() && hasAppExtension(entry.name))
            childBundle = path;
        if (status.isDirectory()) {
            if (!childBundle.isEmpty()) {
                // Nothing in a bundle is a candidate: once the bundle is recorded its contents
                // tell nothing more, and a bundle folder larger than the limit records it itself.
                if (walk.bundleSet.contains(childBundle))
                    continue;
                // Below this size the folder is entered instead, until some entry over the limit
                // records the bundle.
                if (status.size > walk.limit) {
                    examine(walk, here, entry.name, path, status, childHidden, childBundle);
                    continue;
                }
            }
            if (isPseudoMount(path, status, folderStatus))
                continue;
            if (walkFolder(walk, path, status, childHidden, childBundle))
                examine(walk, here, entry.name, path, status, childHidden, childBundle);
            continue;
        }
        examine(walk, here, entry.name, path, status, childHidden, childBundle);
    }
    return true;
}

// Results are recorded only here. An entry in a bundle never becomes a candidate, whether or not
// it records the bundle. The limit itself is excluded: with a limit of 1000, a file of 1000 bytes
// is left out and one of 1001 is taken.
void getFileList::examine(Walk& walk, Folder& folder, const QByteArray& name, const QByteArray& path,
                          const ScanStatus& status, bool hidden, const QByteArray& bundle)
{
    if (!m_searchHiddenFile && hidden)
        return;
    if (!bundle.isEmpty()) {
        if (status.size > walk.limit && !walk.bundleSet.contains(bundle)) {
            walk.bundleSet.insert(bundle);
            walk.bundles.push_back(bundle);
        }
        return;
    }
    if (!status.isRegularFile() || status.size <= walk.limit)
        return;
    qCDebug(duplicateWalk, "file:%s filesize:%llu", path.constData(), static_cast<unsigned long long>(status.size));
    // A folder is registered with its first candidate and its number reused for the siblings, so
    // folders without candidates add nothing.
    if (folder.number < 0)
        folder.number = walk.files.addFolder(folder.path);
    walk.files.add(quint32(folder.number), name, status);
}

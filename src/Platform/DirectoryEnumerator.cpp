/*
 * Turns folder reads into Entry values, bare names or yes/no answers, keeping no state of its own
 * between calls. listFolder reads one folder completely into a list; contentsOfDirectory returns
 * that list, and walk recurses over it, handing entries to the caller's visit. The two differ in
 * whether a symbolic link given as the folder is followed. hasEntries, isEmptyDirectory and
 * namesInDirectory read names straight from FolderListing and skip the status call per entry. A
 * folder that cannot be opened gives an empty list or false, so an empty list alone does not prove
 * an empty folder.
 */
#include "Platform/DirectoryEnumerator.h"

#include "Platform/FolderListing.h"
#include "Platform/PathFileSystem.h"
#include "Platform/PathNames.h"

#include <QFile>
#include <QSet>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// The entries of the folder at path, each described as lstat describes it; nothing when the folder
// cannot be opened.
QList<DirectoryEnumerator::Entry> listFolder(const QString& path, FolderListing::FinalLink finalLink)
{
    QList<DirectoryEnumerator::Entry> entries;
    FolderListing folder;
    if (!folder.open(AT_FDCWD, QFile::encodeName(path).constData(), finalLink))
        return entries;
    while (const char* raw = folder.nextName()) {
        DirectoryEnumerator::Entry entry;
        entry.name = QFile::decodeName(raw);
        entry.path = PathNames::join(path, entry.name);
        FolderEntryStatus info;
        // The lookup uses the raw bytes and the open folder's descriptor, so a name that does not
        // survive decoding to QString is still found, and a folder renamed meanwhile is still the
        // one examined. On failure the entry is kept with mode 0, which makes all three type tests
        // false.
        if (FolderListing::statusAt(folder.descriptor(), raw, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                                    STATX_BASIC_STATS, &info)) {
            entry.mode = info.mode;
            entry.device = info.device;
            entry.inode = info.inode;
        }
        entries.append(entry);
    }
    return entries;
}

void walk(const QString& folder, bool skipHidden, const std::function<bool(const DirectoryEnumerator::Entry&)>& visit)
{
    // The listing is complete before the first visit, so a visit that adds or removes entries in
    // this folder does not disturb the loop.
    for (const DirectoryEnumerator::Entry& entry : listFolder(folder, FolderListing::FinalLink::NotFollowed)) {
        if (skipHidden && entry.name.startsWith(QLatin1Char('.')))
            continue;
        // visit comes first in the condition because it must also see files and links; its answer
        // matters only for folders.
        if (visit(entry) && entry.isDirectory())
            walk(entry.path, skipHidden, visit);
    }
}

} // namespace

bool DirectoryEnumerator::Entry::isDirectory() const { return S_ISDIR(mode); }
bool DirectoryEnumerator::Entry::isRegularFile() const { return S_ISREG(mode); }
bool DirectoryEnumerator::Entry::isSymbolicLink() const { return S_ISLNK(mode); }

QList<DirectoryEnumerator::Entry> DirectoryEnumerator::contentsOfDirectory(const QString& path)
{
    if (path.isEmpty())
        return {};
    return listFolder(path, FolderListing::FinalLink::Followed);
}

DirectoryEnumerator::Entry DirectoryEnumerator::describeFollowingLinks(const QString& path)
{
    Entry entry;
    FolderEntryStatus info;
    // Without AT_SYMLINK_NOFOLLOW the final link is followed, unlike in listFolder. A failed call
    // leaves the entry at its defaults.
    if (!path.isEmpty()
        && FolderListing::statusAt(AT_FDCWD, QFile::encodeName(path).constData(), AT_NO_AUTOMOUNT,
                                   STATX_TYPE | STATX_MODE | STATX_INO | STATX_MNT_ID, &info)) {
        entry.mode = info.mode;
        entry.device = info.device;
        entry.inode = info.inode;
        entry.mountId = info.mountId;
    }
    return entry;
}

bool DirectoryEnumerator::isOnPseudoFileSystem(PathFileSystem& fileSystems, const QString& path)
{
    const FileSystemFacts facts = fileSystems.fileSystemOfPath(path);
    // A path whose file system is not found counts as not pseudo.
    return facts.found && isPseudoFileSystemType(facts.type);
}

void DirectoryEnumerator::enumerateDeeply(const QString& root, bool skipHidden,
                                          const std::function<bool(const Entry&)>& visit)
{
    if (!root.isEmpty())
        walk(root, skipHidden, visit);
}

bool DirectoryEnumerator::isPackage(const Entry& entry)
{
    static const QSet<QString> extensions = {
        QStringLiteral("app"),         QStringLiteral("appex"),      QStringLiteral("xpc"),
        QStringLiteral("bundle"),      QStringLiteral("framework"),  QStringLiteral("plugin"),
        QStringLiteral("kext"),        QStringLiteral("prefpane"),   QStringLiteral("saver"),
        QStringLiteral("qlgenerator"), QStringLiteral("mdimporter"), QStringLiteral("component"),
        QStringLiteral("rtfd"),        QStringLiteral("pkg"),        QStringLiteral("mpkg"),
        QStringLiteral("photoslibrary"),
    };
    // Lowercasing lets "APP" match "app". An entry that could not be described has mode 0 and is
    // therefore no package.
    return entry.isDirectory() && extensions.contains(PathNames::extension(entry.name).toLower());
}

bool DirectoryEnumerator::isEmptyDirectory(const QString& path)
{
    FolderListing folder;
    if (!folder.open(AT_FDCWD, QFile::encodeName(path).constData()))
        return false;
    // The first name settles the answer, so a large folder is not read through.
    return folder.nextName() == nullptr;
}

bool DirectoryEnumerator::hasEntries(const QString& path)
{
    FolderListing folder;
    // Not the negation of isEmptyDirectory: for a folder that cannot be opened, both answer false.
    if (path.isEmpty() || !folder.open(AT_FDCWD, QFile::encodeName(path).constData(), FolderListing::FinalLink::Followed))
        return false;
    return folder.nextName() != nullptr;
}

QStringList DirectoryEnumerator::namesInDirectory(const QString& path)
{
    QStringList names;
    FolderListing folder;
    if (path.isEmpty() || !folder.open(AT_FDCWD, QFile::encodeName(path).constData(), FolderListing::FinalLink::Followed))
        return names;
    while (const char* raw = folder.nextName())
        names.append(QFile::decodeName(raw));
    return names;
}

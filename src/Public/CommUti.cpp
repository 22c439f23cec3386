#include "Public/CommUti.h"

#include "Platform/NetworkReachability.h"
#include "Platform/OwnFile.h"
#include "Platform/PlatformFolders.h"
#include "Platform/PropertyList.h"
#include "Platform/SystemVersion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariantMap>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// ---- Size texts ----

// The leading decimal number of a text (after white space; an optional sign, digits, a fraction
// and an exponent), read in the C locale whatever the user's language; 0 when there is none.
double leadingNumber(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    qsizetype i = 0;
    const qsizetype n = bytes.size();
    auto isDigit = [&](qsizetype k) { return k < n && bytes.at(k) >= '0' && bytes.at(k) <= '9'; };
    while (i < n && (bytes.at(i) == ' ' || bytes.at(i) == '\t' || bytes.at(i) == '\n'))
        ++i;
    const qsizetype start = i;
    if (i < n && (bytes.at(i) == '+' || bytes.at(i) == '-'))
        ++i;
    bool digits = false;
    while (isDigit(i)) {
        ++i;
        digits = true;
    }
    if (i < n && bytes.at(i) == '.') {
        ++i;
        while (isDigit(i)) {
            ++i;
            digits = true;
        }
    }
    if (!digits)
        return 0;
    if (i < n && (bytes.at(i) == 'e' || bytes.at(i) == 'E')) {
        qsizetype k = i + 1;
        if (k < n && (bytes.at(k) == '+' || bytes.at(k) == '-'))
            ++k;
        if (isDigit(k)) {
            while (isDigit(k))
                ++k;
            i = k;
        }
    }
    return bytes.mid(start, i - start).toDouble(); // QByteArray::toDouble always uses the C locale
}

// ---- Folder-tree size ----

// One folder of the walk. Its whole listing is read when it is entered, so its descriptor can be
// closed while the walk is deeper down and opened again through ".." on the way back.
struct WalkLevel {
    int fd = -1;
    dev_t dev = 0;
    ino_t ino = 0;
    std::vector<char> listing; // getdents64 records; kept per depth and reused
    size_t used = 0;
    size_t next = 0;
};

// At most this many folders of the current branch stay open; the ones nearer the top are closed
// and reopened when the walk comes back to them, so the depth of a tree has no limit.
constexpr int MaxOpenLevels = 64;
constexpr size_t ListingChunk = 32 * 1024;
constexpr int DirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Reads the folder's records. A read error ends the listing with what was read so far.
void readListing(WalkLevel& level)
{
    level.used = 0;
    level.next = 0;
    for (;;) {
        if (level.listing.size() - level.used < ListingChunk)
            level.listing.resize(std::max(level.listing.size() * 2, level.used + ListingChunk));
        const ssize_t n = ::getdents64(level.fd, level.listing.data() + level.used, level.listing.size() - level.used);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        level.used += size_t(n);
    }
}

bool isDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

quint64 treeSize(const QByteArray& path)
{
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return 0;
    if (!S_ISDIR(st.st_mode))
        return quint64(st.st_size);

    const int rootFd = ::open(path.constData(), DirectoryFlags);
    if (rootFd < 0)
        return 0;
    if (::fstat(rootFd, &st) != 0) {
        ::close(rootFd);
        return 0;
    }
    const dev_t rootDevice = st.st_dev;

    std::vector<WalkLevel> levels(1);
    levels[0].fd = rootFd;
    levels[0].dev = st.st_dev;
    levels[0].ino = st.st_ino;
    readListing(levels[0]);
    size_t depth = 0;
    size_t lowestOpen = 0; // the open levels are always lowestOpen ... depth
    quint64 total = 0;

    for (;;) {
        WalkLevel& level = levels[depth];
        if (level.next >= level.used) {
            // This folder is done: back to its parent.
            if (depth == 0) {
                ::close(level.fd);
                break;
            }
            WalkLevel& parent = levels[depth - 1];
            if (parent.fd < 0) {
                parent.fd = ::openat(level.fd, "..", DirectoryFlags);
                struct stat parentStat {};
                if (parent.fd < 0 || ::fstat(parent.fd, &parentStat) != 0 || parentStat.st_dev != parent.dev
                    || parentStat.st_ino != parent.ino) {
                    // The tree was moved while it was walked: stop with what was counted.
                    for (size_t i = lowestOpen; i <= depth; ++i)
                        if (levels[i].fd >= 0)
                            ::close(levels[i].fd);
                    if (parent.fd >= 0)
                        ::close(parent.fd);
                    return total;
                }
                lowestOpen = depth - 1;
            }
            ::close(level.fd);
            level.fd = -1;
            --depth;
            continue;
        }

        const auto* entry = reinterpret_cast<const dirent64*>(level.listing.data() + level.next);
        level.next += entry->d_reclen;
        if (isDotOrDotDot(entry->d_name))
            continue;
        if (::fstatat(level.fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // gone meanwhile, or not ours to see
        if (!S_ISDIR(st.st_mode)) {
            total += quint64(st.st_size);
            continue;
        }
        if (st.st_dev != rootDevice)
            continue; // another volume is mounted here
        const int childFd = ::openat(level.fd, entry->d_name, DirectoryFlags);
        if (childFd < 0)
            continue;

        if (depth + 1 - lowestOpen >= size_t(MaxOpenLevels)) {
            ::close(levels[lowestOpen].fd);
            levels[lowestOpen].fd = -1;
            ++lowestOpen;
        }
        ++depth;
        if (levels.size() <= depth)
            levels.emplace_back();
        WalkLevel& child = levels[depth];
        child.fd = childFd;
        child.dev = st.st_dev;
        child.ino = st.st_ino;
        readListing(child);
    }
    return total;
}

bool entryExists(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

} // namespace

// ---- Size texts ----

QString CommUti::convertVolSpace(quint64 bytes)
{
    const float value = float(bytes);
    if (bytes < 0x100000ULL)
        return QString::asprintf("%0.2f KB", double(value * 0x1p-10f));
    if (bytes < 0x40000000ULL)
        return QString::asprintf("%0.2f MB", double(value * 0x1p-20f));
    return QString::asprintf("%0.2f GB", double(value * 0x1p-30f));
}

QString CommUti::longlongConvertVolSpace(qint64 bytes)
{
    const double value = double(bytes);
    if (bytes < 1024)
        return QString::asprintf("%.0f byte", double(float(bytes)));
    if (bytes < 0x100000LL)
        return QString::asprintf("%0.2f KB", double(float(value / 1024.0)));
    if (bytes < 0x40000000LL)
        return QString::asprintf("%0.2f MB", double(float(value / 1048576.0)));
    if (bytes < 0x10000000000LL)
        return QString::asprintf("%0.2f GB", double(float(value / 1073741824.0)));
    return QString::asprintf("%0.2f TB", double(float(value / 1099511627776.0)));
}

QString CommUti::longlongDiskSize(qint64 bytes) { return longlongConvertVolSpace(bytes); }

quint64 CommUti::volSpaceFromString(const QString& text)
{
    if (text.isEmpty())
        return 0;
    const float value = float(leadingNumber(text.left(text.size() - 3)));
    if (value == 0.0f)
        return 0;
    double unit = 0;
    if (text.endsWith(QLatin1String("KB")))
        unit = 1024.0;
    else if (text.endsWith(QLatin1String("MB")))
        unit = 1048576.0;
    else if (text.endsWith(QLatin1String("GB")))
        unit = 1073741824.0;
    else if (text.endsWith(QLatin1String("TB")))
        unit = 1099511627776.0;
    else
        return 0;
    const double product = double(value) * unit;
    // Negative and out-of-range values are no size text; keep the conversion defined for them.
    if (!(product > 0))
        return 0;
    if (product >= 18446744073709551616.0)
        return ~quint64(0);
    return quint64(product);
}

QString CommUti::convertLeftoverSpace(quint64 bytes)
{
    if (bytes < 1000)
        return QString::asprintf("%llu Byte", static_cast<unsigned long long>(bytes));
    // 1000-based, as file sizes are shown to users: whole kilobytes, then one and two decimals.
    static const char* const units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    static const int decimals[] = {0, 1, 2, 2, 2, 2};
    constexpr int lastUnit = 5;
    double value = double(bytes) / 1000.0;
    int unit = 0;
    while (value >= 1000.0 && unit < lastUnit) {
        value /= 1000.0;
        ++unit;
    }
    QString number = QString::number(value, 'f', decimals[unit]);
    if (number.toDouble() >= 1000.0 && unit < lastUnit) {
        // Rounding reached the next unit ("1000 KB" is "1 MB").
        value /= 1000.0;
        ++unit;
        number = QString::number(value, 'f', decimals[unit]);
    }
    if (number.contains(QLatin1Char('.'))) {
        while (number.endsWith(QLatin1Char('0')))
            number.chop(1);
        if (number.endsWith(QLatin1Char('.')))
            number.chop(1);
    }
    return number + QLatin1Char(' ') + QLatin1String(units[unit]);
}

quint64 CommUti::sizeOfFileRef(const QString& path)
{
    if (path.isEmpty())
        return 0;
    return treeSize(QFile::encodeName(path));
}

// ---- System version ----

int CommUti::getSystemVersion()
{
    int major = 0;
    int minor = 0;
    getSystemVersionMajorMinorBugFix(&major, &minor, nullptr);
    QString minorText = QString::asprintf("%u", unsigned(minor));
    if (minor < 10)
        minorText = QString::asprintf("0%u", unsigned(minor));
    return (QString::asprintf("%u", unsigned(major)) + minorText).toInt();
}

void CommUti::getSystemVersionMajorMinorBugFix(int* major, int* minor, int* bugFix)
{
    int parts[3] = {10, 0, 0};
    qint32 answer = 0;
    if (SystemVersion::gestalt(SystemVersion::selector("sysv"), &answer)) {
        if (answer <= 0x103F) {
            decodeSystemVersionBcd(quint32(answer), &parts[0], &parts[1], &parts[2]);
        } else {
            qint32 numbers[3] = {0, 0, 0};
            if (SystemVersion::gestalt(SystemVersion::selector("sys1"), &numbers[0])
                && SystemVersion::gestalt(SystemVersion::selector("sys2"), &numbers[1])
                && SystemVersion::gestalt(SystemVersion::selector("sys3"), &numbers[2])) {
                parts[0] = numbers[0];
                parts[1] = numbers[1];
                parts[2] = numbers[2];
            }
        }
    }
    if (major)
        *major = parts[0];
    if (minor)
        *minor = parts[1];
    if (bugFix)
        *bugFix = parts[2];
}

void CommUti::decodeSystemVersionBcd(quint32 bcd, int* major, int* minor, int* bugFix)
{
    if (major)
        *major = int((bcd >> 12) & 0xF) * 10 + int((bcd >> 8) & 0xF);
    if (minor)
        *minor = int((bcd >> 4) & 0xF);
    if (bugFix)
        *bugFix = int(bcd & 0xF);
}

// ---- User and folder tables ----

QString CommUti::userName() { return PlatformFolders::loginName(); }

QStringList CommUti::applicationPaths()
{
    const QString home = PlatformFolders::homeDirectory();
    return {home + QStringLiteral("/Applications"), QStringLiteral("/Applications"), home + QStringLiteral("/Desktop"),
            home + QStringLiteral("/Downloads")};
}

QStringList CommUti::widgetPaths()
{
    return {PlatformFolders::userLibraryDirectory() + QStringLiteral("/Widgets"),
            PlatformFolders::localLibraryDirectory() + QStringLiteral("/Widgets")};
}

QStringList CommUti::preferencePanePaths()
{
    return {PlatformFolders::userLibraryDirectory() + QStringLiteral("/PreferencePanes"),
            PlatformFolders::localLibraryDirectory() + QStringLiteral("/PreferencePanes")};
}

QStringList CommUti::pluginPaths()
{
    static const char* const pluginFolders[] = {
        "Address Book Plug-Ins", "Contextual Menu Items", "Dictionaries", "iTunes",            "Spotlight",
        "Screen Savers",         "QuickLook",             "QuickTime",    "Internet Plug-Ins", "Safari",
    };
    const QString libraries[] = {PlatformFolders::userLibraryDirectory(), PlatformFolders::localLibraryDirectory()};
    QStringList paths;
    for (const QString& library : libraries)
        for (const char* folder : pluginFolders)
            paths.append(library + QLatin1Char('/') + QLatin1String(folder));
    for (const QString& library : libraries)
        paths.append(library + QStringLiteral("/Input Methods"));
    return paths;
}

// ---- Settings file ----

QString CommUti::userStringMessagePlistPath()
{
    const QString folder = PlatformFolders::applicationSupportDirectory() + QStringLiteral("/Pomvex");
    if (!QFileInfo(folder).isDir())
        QDir().mkpath(folder); // a failure shows later as a settings file that cannot be read
    return folder + QStringLiteral("/StringMessage.plist");
}

QString CommUti::stringMessagePlistPath()
{
    const QString path = userStringMessagePlistPath();
    // Anything already there, a symbolic link included, is left alone: it is never written
    // through or replaced.
    if (!entryExists(path)) {
        // A new file with the default permissions, whatever the resource's own are, so the
        // settings stay writable.
        const std::optional<QByteArray> bytes = OwnFile::readOwnFile(
            PlatformFolders::resourcePath(QStringLiteral("StringMessage.plist")), PropertyList::maxFileBytes);
        if (bytes)
            OwnFile::writeOwnFile(path, *bytes);
    }
    if (!entryExists(path))
        PropertyList::writeFile(path, QVariantMap());
    return path;
}

// ---- Network ----

bool CommUti::isCanBeUseNetWork() { return NetworkReachability::isDefaultRouteReachable(); }

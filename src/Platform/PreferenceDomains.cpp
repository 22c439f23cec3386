/*
 * Turns a domain and a host into a property-list path, then reads or changes that file under the
 * object's mutex. The path must be settled before the lock is taken, because finding the host id
 * locks the same mutex and it is not recursive. The host id and the answer about system reads are
 * worked out on first use and then kept. An empty path means that no file can be named, which
 * callers receive as an empty result or false.
 */
#include "Platform/PreferenceDomains.h"

#include "Platform/PlatformFolders.h"
#include "Platform/PropertyList.h"
#include "Platform/SystemVersion.h"
#include "Platform/UsageIdSource.h"

#include <QDir>
#include <QRegularExpression>
#include <atomic>
#include <cerrno>
#include <sys/stat.h>

const QString PreferenceDomains::globalDomain = QStringLiteral("Apple Global Domain");

namespace {

QString fileStem(const QString& domain)
{
    return domain == PreferenceDomains::globalDomain ? QStringLiteral(".GlobalPreferences") : domain;
}

// A domain name becomes a file name: nothing that could lead out of the folder.
bool isFileName(const QString& domain)
{
    return !domain.isEmpty() && !domain.contains(QLatin1Char('/')) && domain != QLatin1String(".")
        && domain != QLatin1String("..") && !domain.contains(QChar(0));
}

// Makes the folder when it is missing (its parent must be there); true when a folder is there now.
bool ensureFolder(const QString& path)
{
    const QByteArray bytes = path.toLocal8Bit();
    // Tries to create first and looks afterwards, so a folder that another process makes in
    // between is accepted too.
    if (::mkdir(bytes.constData(), 0700) == 0)
        return true;
    struct stat st {};
    // errno is tested before lstat can overwrite it, and lstat keeps a symbolic link from passing
    // as a folder.
    return errno == EEXIST && ::lstat(bytes.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

QVariant PreferenceDomains::value(const QString& domain, const QString& key, Host host) const
{
    // A missing file, an absent key and an unreadable file all give an invalid value here; entries
    // tells the unreadable file apart.
    const std::optional<QVariantMap> all = entries(domain, host);
    return all ? all->value(key) : QVariant();
}

LinuxPreferenceDomains::LinuxPreferenceDomains(QString preferencesFolder, std::optional<QString> hostId,
                                               std::optional<bool> systemReads)
    : m_folder(std::move(preferencesFolder)), m_hostId(std::move(hostId)), m_systemReads(systemReads)
{
}

QString LinuxPreferenceDomains::hostIdFromPlatformUUID(const QString& hexDigits)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{32}$"));
    if (!hex.match(hexDigits).hasMatch())
        return {};
    // Cuts the digits into groups of 8, 4, 4, 4 and 12: "0123456789abcdef0123456789abcdef" becomes
    // "01234567-89AB-CDEF-0123-456789ABCDEF".
    const QString upper = hexDigits.toUpper();
    return upper.mid(0, 8) + QLatin1Char('-') + upper.mid(8, 4) + QLatin1Char('-') + upper.mid(12, 4)
        + QLatin1Char('-') + upper.mid(16, 4) + QLatin1Char('-') + upper.mid(20, 12);
}

QString LinuxPreferenceDomains::folder() const
{
    return m_folder.isEmpty() ? PlatformFolders::preferencesDirectory() : m_folder;
}

QString LinuxPreferenceDomains::hostId() const
{
    std::lock_guard lock(m_mutex);
    // A failed lookup is stored as an empty string, so it counts as known and is not repeated.
    if (!m_hostId) {
        MachineIdUsageIdSource source;
        const std::optional<QString> uuid = source.platformUUID();
        m_hostId = uuid ? hostIdFromPlatformUUID(*uuid) : QString();
    }
    return *m_hostId;
}

QString LinuxPreferenceDomains::filePath(const QString& domain, Host host) const
{
    if (!isFileName(domain))
        return {};
    // Answered before the host id is asked for, so these files work on a machine without one.
    if (host == Host::Any)
        return folder() + QLatin1Char('/') + fileStem(domain) + QStringLiteral(".plist");
    const QString id = hostId();
    if (id.isEmpty())
        return {};
    return folder() + QStringLiteral("/ByHost/") + fileStem(domain) + QLatin1Char('.') + id + QStringLiteral(".plist");
}

// The caller holds m_mutex. Only ENOENT means an empty domain; because lstat does not follow
// links, a dangling link goes on to the reader and does not pass for a missing file.
std::optional<QVariantMap> LinuxPreferenceDomains::readLocked(const QString& path) const
{
    struct stat st {};
    if (::lstat(path.toLocal8Bit().constData(), &st) != 0 && errno == ENOENT)
        return QVariantMap(); // no file yet: no values
    return PropertyList::readDictionary(path);
}

std::optional<QVariantMap> LinuxPreferenceDomains::entries(const QString& domain, Host host) const
{
    const QString path = filePath(domain, host);
    if (path.isEmpty())
        return std::nullopt;
    std::lock_guard lock(m_mutex);
    return readLocked(path);
}

bool LinuxPreferenceDomains::setValues(const QString& domain, const QVariantMap& values, Host host)
{
    const QString path = filePath(domain, host);
    if (path.isEmpty())
        return false;
    std::lock_guard lock(m_mutex);
    // The order matters: ensureFolder makes a single level, so the preferences folder has to exist
    // before "ByHost".
    if (!QDir().mkpath(folder()) || (host == Host::Current && !ensureFolder(folder() + QStringLiteral("/ByHost"))))
        return false;
    return PropertyList::updateDictionaryFile(path, values);
}

bool LinuxPreferenceDomains::systemReadsDomains() const
{
    std::lock_guard lock(m_mutex);
    if (!m_systemReads)
        m_systemReads = SystemVersion::readProductVersion(SystemVersion::systemVersionPlistPath()).has_value();
    return *m_systemReads;
}

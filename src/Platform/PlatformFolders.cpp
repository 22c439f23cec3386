/*
 * Tells where the program's folders are, from the environment, the password database and two
 * overrides. The library folders are all built on homeDirectory, which looks the home up again on
 * each call. The temporary and resources folders first ask an override set at run time, each
 * behind its own mutex, and otherwise fall back to TMPDIR or the folder of the executable.
 */
#include "Platform/PlatformFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <mutex>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {

// A field of the real user's password-database entry ("" when there is none).
QString passwordEntryField(char* passwd::*field)
{
    // sysconf answers -1 when the system names no limit; 16384 bytes are used then.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry{};
    passwd* result = nullptr;
    // getpwuid_r also returns 0 when there is no such user, and only result tells. The field
    // points into buffer, so it is copied into a QString before buffer goes.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result && result->*field)
        return QString::fromLocal8Bit(result->*field);
    return QString();
}

QString passwordEntryHome() { return passwordEntryField(&passwd::pw_dir); }

std::mutex resourcesMutex;
// Hands out a reference, so callers hold resourcesMutex for as long as they use it.
QString& resourcesOverride()
{
    static QString path;
    return path;
}

std::mutex perUserTemporaryMutex;
QString& perUserTemporaryOverride()
{
    static QString path;
    return path;
}

} // namespace

namespace PlatformFolders {

QString homeDirectory()
{
    QString home;
    // With this variable set, HOME is passed over and the password database decides.
    if (qEnvironmentVariableIsSet("APP_SANDBOX_CONTAINER_ID"))
        home = passwordEntryHome();
    else
        home = qEnvironmentVariable("HOME");
    if (home.isEmpty())
        home = passwordEntryHome();
    // canonicalFilePath resolves links but is empty for a folder that does not exist; the path is
    // then only tidied lexically.
    const QString real = QFileInfo(home).canonicalFilePath();
    return real.isEmpty() ? QDir::cleanPath(home) : real;
}

QString usersRoot() { return QStringLiteral("/Users"); }

QString userLibraryDirectory() { return homeDirectory() + QStringLiteral("/Library"); }
QString localLibraryDirectory() { return QStringLiteral("/Library"); }
QString applicationSupportDirectory() { return userLibraryDirectory() + QStringLiteral("/Application Support"); }
QString cachesDirectory() { return userLibraryDirectory() + QStringLiteral("/Caches"); }
QString preferencesDirectory() { return userLibraryDirectory() + QStringLiteral("/Preferences"); }

QString perUserTemporaryDirectory()
{
    {
        std::lock_guard lock(perUserTemporaryMutex);
        // The returned copy is made while the lock is still held.
        if (!perUserTemporaryOverride().isEmpty())
            return perUserTemporaryOverride();
    }
    const QString fromEnvironment = qEnvironmentVariable("TMPDIR");
    return fromEnvironment.isEmpty() ? QStringLiteral("/tmp") : fromEnvironment;
}

// An empty path removes the override, and TMPDIR counts again.
void setPerUserTemporaryDirectory(const QString& path)
{
    std::lock_guard lock(perUserTemporaryMutex);
    perUserTemporaryOverride() = path;
}

QString resourcesDirectory()
{
    {
        std::lock_guard lock(resourcesMutex);
        if (!resourcesOverride().isEmpty())
            return resourcesOverride();
    }
    // applicationDirPath needs the QCoreApplication object to exist, so without an override this
    // must not be called earlier.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Resources");
}

void setResourcesDirectory(const QString& path)
{
    std::lock_guard lock(resourcesMutex);
    resourcesOverride() = path;
}

QString resourcePath(const QString& name) { return resourcesDirectory() + QLatin1Char('/') + name; }

uid_t realUserId() { return getuid(); }

QString loginName() { return passwordEntryField(&passwd::pw_name); }

} // namespace PlatformFolders

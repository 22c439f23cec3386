/*
 * Maps bundle identifiers to application paths by scanning folders, and keeps the result in a
 * hash. The first lookup or a reload() runs load(), which passes each bundle it meets to add().
 * The folder settings are process-wide and have a mutex of their own, apart from the one guarding
 * an instance's hash, so a changed setting shows only after the next load.
 */
#include "Platform/ApplicationRegistry.h"

#include "Platform/BundleInfoReader.h"
#include "Platform/DirectoryEnumerator.h"
#include "Platform/PathNames.h"
#include "Platform/PlatformFolders.h"

#include <QHash>
#include <QSet>
#include <mutex>

namespace {

std::mutex settingsMutex;
// Built on first use, so a static initialiser elsewhere finds it ready. The reference may be used
// only while settingsMutex is held.
QString& systemRootOverride()
{
    static QString root;
    return root;
}
QStringList& listedFolders()
{
    static QStringList folders;
    return folders;
}

QStringList listedApplicationFolders()
{
    // The copy lets load() read directories without holding settingsMutex.
    std::lock_guard lock(settingsMutex);
    return listedFolders();
}

bool isApplicationBundleName(const QString& name)
{
    return PathNames::extension(name).toLower() == QLatin1String("app");
}

class LinuxApplicationRegistry final : public ApplicationRegistry
{
public:
    QString applicationForBundleIdentifier(const QString& bundleIdentifier) override
    {
        // Held through the whole load, so a second caller waits for the finished map instead of
        // scanning too.
        std::lock_guard lock(m_mutex);
        if (!m_loaded)
            load();
        return m_applications.value(bundleIdentifier);
    }

    void reload() override
    {
        std::lock_guard lock(m_mutex);
        load();
    }

private:
    void add(const QString& bundlePath)
    {
        const QString identifier = BundleInfoReader::bundleIdentifier(bundlePath);
        // The first path stays, which makes the scan order in load() the order of priority.
        if (!identifier.isEmpty() && !m_applications.contains(identifier))
            m_applications.insert(identifier, bundlePath);
    }

    void load()
    {
        m_applications.clear();
        const QString home = PlatformFolders::homeDirectory();
        const QStringList deepFolders = applicationFolders(home);
        for (const QString& folder : deepFolders) {
            DirectoryEnumerator::enumerateDeeply(folder, true, [this](const DirectoryEnumerator::Entry& entry) {
                // The bundle is added before the return value keeps the walk out of its contents.
                if (isApplicationBundleName(entry.name))
                    add(entry.path);
                return !DirectoryEnumerator::isPackage(entry);
            });
        }
        for (const QString& folder : listedApplicationFolders()) {
            // Already walked deeply above, so its top level has nothing to add.
            if (deepFolders.contains(folder))
                continue;
            for (const DirectoryEnumerator::Entry& entry : DirectoryEnumerator::contentsOfDirectory(folder))
                if (!entry.name.startsWith(QLatin1Char('.')) && isApplicationBundleName(entry.name))
                    add(entry.path);
        }
        // Set even when nothing was found, so an empty result is not scanned for again on each
        // lookup.
        m_loaded = true;
    }

    std::mutex m_mutex;
    bool m_loaded = false;
    QHash<QString, QString> m_applications;
};

} // namespace

std::unique_ptr<ApplicationRegistry> makeLinuxApplicationRegistry() { return std::make_unique<LinuxApplicationRegistry>(); }

QStringList ApplicationRegistry::applicationFolders(const QString& homeDirectory)
{
    QString root;
    {
        std::lock_guard lock(settingsMutex);
        root = systemRootOverride();
    }
    // "/" becomes "" and "/mnt/" becomes "/mnt", so the joined paths get no double slash.
    while (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    return {root + QStringLiteral("/Applications"), PathNames::join(homeDirectory, QStringLiteral("Applications")),
            root + QStringLiteral("/System/Applications"), root + QStringLiteral("/System/Library/CoreServices")};
}

void ApplicationRegistry::setListedApplicationFolders(const QStringList& folders)
{
    std::lock_guard lock(settingsMutex);
    listedFolders() = folders;
}

void ApplicationRegistry::setSystemRoot(const QString& root)
{
    std::lock_guard lock(settingsMutex);
    systemRootOverride() = root;
}

#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <mutex>
#include <optional>

// The user's preference domains as a Mac keeps them: one property-list file per domain in
// <home>/Library/Preferences ("<domain>.plist"; the global domain's is ".GlobalPreferences.plist"),
// and the values kept for this computer only in its "ByHost" folder ("<domain>.<host id>.plist").
//
// The files are read through the one property-list reader (only a regular file of bounded size;
// a symbolic link or a pipe there counts as unreadable) and written as a new file that replaces the
// entry, never through a link (see OwnFile), so a reader never sees half a file. A change is made
// in the file's own property-list tree and written back in the file's form (binary stays binary),
// so every other value stays exactly as it was; a file that is there but cannot be read as a
// dictionary, or holds a value that could not be written back as it is, is never replaced, since
// that would lose what it holds.
class PreferenceDomains
{
public:
    enum class Host { Any, Current };

    static const QString globalDomain; // "Apple Global Domain"

    virtual ~PreferenceDomains() = default;

    // The file that holds domain for host; "" when there is none to name (no host id is known).
    virtual QString filePath(const QString& domain, Host host) const = 0;

    // The domain's entries: an empty dictionary when its file is missing, nothing when the file is
    // there but cannot be read as a dictionary (or when it has no path).
    virtual std::optional<QVariantMap> entries(const QString& domain, Host host) const = 0;

    // Sets the keys in one write (an invalid value removes its key); the file's other values stay
    // exactly as they were. False, and nothing written, when the file is there but cannot be read
    // as a dictionary or written back whole, has no path, or the new file cannot be put in place.
    virtual bool setValues(const QString& domain, const QVariantMap& values, Host host) = 0;

    // Whether the system's own applications (Finder, the Dock, the notification centre) read these
    // domains: in a Mac-shaped root they do; on a Linux desktop nothing reads them.
    virtual bool systemReadsDomains() const = 0;

    // One value of the domain; invalid when the key is absent or the file cannot be read.
    QVariant value(const QString& domain, const QString& key, Host host) const;
};

// The files under the user's Preferences folder. The host id is the machine's platform UUID in a
// Mac's form ("8-4-4-4-12" upper-case hexadecimal), derived from the machine id as the usage id is
// (the machine id itself never shows).
class LinuxPreferenceDomains final : public PreferenceDomains
{
public:
    // preferencesFolder "" follows PlatformFolders::preferencesDirectory() at each call; a hostId
    // that is not given is derived from the machine id ("" when there is none); systemReads that is
    // not given is whether the system's version file of a Mac is there.
    explicit LinuxPreferenceDomains(QString preferencesFolder = {}, std::optional<QString> hostId = std::nullopt,
                                    std::optional<bool> systemReads = std::nullopt);

    QString filePath(const QString& domain, Host host) const override;
    std::optional<QVariantMap> entries(const QString& domain, Host host) const override;
    bool setValues(const QString& domain, const QVariantMap& values, Host host) override;
    bool systemReadsDomains() const override;

    // "7A1B...": the platform UUID's 32 hexadecimal digits in a Mac's form; "" when it is not one.
    static QString hostIdFromPlatformUUID(const QString& hexDigits);

private:
    QString folder() const;
    QString hostId() const;
    std::optional<QVariantMap> readLocked(const QString& path) const;

    QString m_folder;
    mutable std::optional<QString> m_hostId;
    mutable std::optional<bool> m_systemReads;
    mutable std::mutex m_mutex;
};

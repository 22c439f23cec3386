/*
 * Keeps the entries of one property-list file in memory and answers lookups from there, with
 * registered fallback values behind them. The constructor loads the file; the setters change the
 * map and then write all of it back while still holding the lock. One mutex guards both maps, and
 * the methods whose names end in Locked expect the caller to hold it already.
 */
#include "Platform/UserDefaults.h"

#include "Platform/PlatformFolders.h"
#include "Platform/PropertyList.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

const QString UserDefaults::applicationDomain = QStringLiteral("com.velmora.Pomvex");

QString UserDefaults::applicationPlistPath()
{
    return PlatformFolders::preferencesDirectory() + QLatin1Char('/') + applicationDomain + QStringLiteral(".plist");
}

UserDefaults::UserDefaults(QString plistPath) : m_path(std::move(plistPath))
{
    std::lock_guard lock(m_mutex);
    loadLocked();
}

QVariant UserDefaults::objectForKey(const QString& key) const
{
    std::lock_guard lock(m_mutex);
    // A stored entry wins over a registered one, which in turn wins over the system's languages.
    auto it = m_values.constFind(key);
    if (it != m_values.cend())
        return *it;
    it = m_registered.constFind(key);
    if (it != m_registered.cend())
        return *it;
    if (key == QLatin1String("AppleLanguages")) {
        QVariantList languages;
        for (const QString& tag : QLocale::system().uiLanguages())
            languages.append(tag);
        return languages;
    }
    return QVariant();
}

void UserDefaults::setObject(const QString& key, const QVariant& value)
{
    // Handed over before the lock is taken: removeObject locks the same non-recursive mutex, so
    // calling it further down would deadlock.
    if (!value.isValid()) {
        removeObject(key);
        return;
    }
    std::lock_guard lock(m_mutex);
    m_values.insert(key, value);
    saveLocked();
}

void UserDefaults::setObjects(const QVariantMap& values)
{
    std::lock_guard lock(m_mutex);
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (it.value().isValid())
            m_values.insert(it.key(), it.value());
        else
            m_values.remove(it.key());
    }
    saveLocked();
}

void UserDefaults::removeObject(const QString& key)
{
    std::lock_guard lock(m_mutex);
    // Removing an absent key leaves the file untouched.
    if (m_values.remove(key) > 0)
        saveLocked();
}

QVariantMap UserDefaults::dictionaryRepresentation() const
{
    std::lock_guard lock(m_mutex);
    return m_values;
}

void UserDefaults::registerDefaults(const QVariantMap& defaults)
{
    std::lock_guard lock(m_mutex);
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
        m_registered.insert(it.key(), it.value());
}

bool UserDefaults::synchronize()
{
    std::lock_guard lock(m_mutex);
    loadLocked();
    return true;
}

void UserDefaults::loadLocked()
{
    // Replaces the map as a whole, so keys gone from the file disappear here too; registered
    // values stay.
    m_values = PropertyList::readDictionary(m_path).value_or(QVariantMap());
}

bool UserDefaults::saveLocked()
{
    // The folder may not exist yet at the first save.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    return PropertyList::writeFile(m_path, m_values);
}

#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <mutex>

// User defaults: one application domain stored as a property list in
// <home>/Library/Preferences/<domain>.plist. Every change is written at once, as a new file that
// replaces the entry (never through a link there); the file is read only as a regular file of
// bounded size, and one that cannot be read counts as empty (see PropertyList::readFile). Values
// registered with registerDefaults answer for keys the file does not hold. "AppleLanguages", when
// the file does not hold it, answers the system's preferred languages.
class UserDefaults
{
public:
    static const QString applicationDomain; // "com.velmora.Pomvex"

    // The path of the application's own defaults: <preferences folder>/com.velmora.Pomvex.plist.
    // PlatformServices::system() makes the program's defaults over it.
    static QString applicationPlistPath();

    explicit UserDefaults(QString plistPath);

    const QString& plistPath() const { return m_path; }

    QVariant objectForKey(const QString& key) const;
    void setObject(const QString& key, const QVariant& value);
    // Sets several keys in one change: one write of the file, and no reader sees some of them
    // without the others. An invalid value removes its key.
    void setObjects(const QVariantMap& values);
    void removeObject(const QString& key);

    // The file's entries (not the registered ones), as NSUserDefaults' persistent domain.
    QVariantMap dictionaryRepresentation() const;

    void registerDefaults(const QVariantMap& defaults);

    // Re-reads the file, so changes of another process become visible. Answers whether the file
    // could be read (a missing file counts as empty and answers true).
    bool synchronize();

private:
    void loadLocked();
    bool saveLocked();

    QString m_path;
    mutable std::mutex m_mutex;
    QVariantMap m_values;
    QVariantMap m_registered;
};

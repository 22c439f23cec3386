/*
 * Finds the desktop entry of a known settings program in the session's application folders and
 * builds the command that starts it. fromEnvironment() turns the session's variables into a
 * Desktop value; desktopEntry() takes each known name through that value's folders and has
 * shownHere() judge the first file found; launchCommand() puts the launcher in front of the
 * result. Nothing found is kept between calls: each search reads the entry files again.
 */
#include "Platform/SettingsApplication.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace {

// A desktop entry is a few lines; anything larger is not one.
constexpr qint64 kMaxEntryBytes = 64 * 1024;

// Answers the trimmed, non-empty items in their order: "GNOME; ;KDE;" split at ";" gives "GNOME"
// and "KDE".
QStringList listFrom(const QString& value, QChar separator)
{
    QStringList items;
    for (const QString& item : value.split(separator, Qt::SkipEmptyParts))
        items.append(item.trimmed());
    // SkipEmptyParts sees the text before trimming, so an item of blanks alone gets past it and is
    // empty only now; a null QString compares equal to an empty one, so this removes it.
    items.removeAll(QString());
    return items;
}

// The keys of the "[Desktop Entry]" group (untranslated keys only).
QHash<QString, QString> entryKeys(const QString& path)
{
    QHash<QString, QString> keys;
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxEntryBytes)
        return keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return keys;
    bool inEntry = false;
    // The read is capped as well as the size check above, so a file that grows in between still
    // cannot bring in more than the limit.
    for (const QByteArray& raw : file.read(kMaxEntryBytes).split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // An "=" at position 0 would give an empty key and -1 means there is none, so both are
        // passed over, as are comments and the lines of other groups.
        if (!inEntry || equals <= 0 || line.startsWith(QLatin1Char('#')))
            continue;
        const QString key = line.left(equals).trimmed();
        // The first value of a repeated key stays. A bracket marks a translated key such as
        // "Name[de]".
        if (!key.contains(QLatin1Char('[')) && !keys.contains(key))
            keys.insert(key, line.mid(equals + 1).trimmed());
    }
    return keys;
}

// An absolute program is tested as it stands and the folders are not consulted; any other is
// looked for in each folder in turn.
bool programIsThere(const QString& program, const QStringList& folders)
{
    if (program.startsWith(QLatin1Char('/')))
        return QFileInfo(program).isExecutable();
    for (const QString& folder : folders)
        if (QFileInfo(folder + QLatin1Char('/') + program).isExecutable())
            return true;
    return false;
}

bool shownHere(const QHash<QString, QString>& keys, const SettingsApplication::Desktop& desktop)
{
    if (keys.value(QStringLiteral("Type")) != QLatin1String("Application")
        || keys.value(QStringLiteral("Hidden")) == QLatin1String("true"))
        return false;
    // A missing key reads as an empty list: without OnlyShowIn the entry counts as listed from the
    // start, without NotShowIn nothing is ruled out. When the session names no desktop, an entry
    // with OnlyShowIn is therefore not shown.
    const QStringList only = listFrom(keys.value(QStringLiteral("OnlyShowIn")), QLatin1Char(';'));
    const QStringList notShown = listFrom(keys.value(QStringLiteral("NotShowIn")), QLatin1Char(';'));
    bool listed = only.isEmpty();
    // The loop runs on after a match, since a later desktop may still be in NotShowIn: for
    // "ubuntu:GNOME", OnlyShowIn=ubuntu with NotShowIn=GNOME ends in false.
    for (const QString& current : desktop.currentDesktops) {
        if (notShown.contains(current))
            return false;
        listed = listed || only.contains(current);
    }
    if (!listed)
        return false;
    const QString tryExec = keys.value(QStringLiteral("TryExec"));
    return tryExec.isEmpty() || programIsThere(tryExec, desktop.programFolders);
}

} // namespace

SettingsApplication::Desktop SettingsApplication::Desktop::fromEnvironment()
{
    Desktop desktop;
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // An unset variable and a relative path both fail this test and get the default.
    if (!dataHome.startsWith(QLatin1Char('/')))
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    QStringList dataDirs = listFrom(qEnvironmentVariable("XDG_DATA_DIRS"), QLatin1Char(':'));
    if (dataDirs.isEmpty())
        dataDirs = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    for (const QString& folder : QStringList{dataHome} + dataDirs)
        if (folder.startsWith(QLatin1Char('/')))
            desktop.applicationFolders.append(folder + QStringLiteral("/applications"));
    desktop.currentDesktops = listFrom(qEnvironmentVariable("XDG_CURRENT_DESKTOP"), QLatin1Char(':'));
    desktop.programFolders = listFrom(qEnvironmentVariable("PATH"), QLatin1Char(':'));
    return desktop;
}

const QStringList& SettingsApplication::knownEntries()
{
    static const QStringList entries{
        QStringLiteral("org.gnome.Settings.desktop"),     QStringLiteral("gnome-control-center.desktop"),
        QStringLiteral("systemsettings.desktop"),         QStringLiteral("kdesystemsettings.desktop"),
        QStringLiteral("xfce-settings-manager.desktop"),  QStringLiteral("cinnamon-settings.desktop"),
        QStringLiteral("mate-control-center.desktop"),    QStringLiteral("budgie-control-center.desktop"),
        QStringLiteral("lxqt-config.desktop"),
    };
    return entries;
}

QString SettingsApplication::desktopEntry(const Desktop& desktop)
{
    // Names are the outer loop, so an earlier name in the last folder wins over a later name in
    // the first.
    for (const QString& name : knownEntries()) {
        for (const QString& folder : desktop.applicationFolders) {
            const QString path = folder + QLatin1Char('/') + name;
            if (!QFileInfo::exists(path))
                continue;
            // The first folder holding the entry decides for it, as the desktop's menus do.
            if (shownHere(entryKeys(path), desktop))
                return path;
            // A copy with Hidden=true in the user's folder thus masks the system's copy of the
            // same name, and the search goes on with the next name.
            break;
        }
    }
    return {};
}

QStringList SettingsApplication::launchCommand(const Desktop& desktop, const QString& launcher)
{
    const QString entry = desktopEntry(desktop);
    if (entry.isEmpty() || !QFileInfo(launcher).isExecutable())
        return {};
    return {launcher, QStringLiteral("launch"), entry};
}

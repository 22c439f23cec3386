/*
 * Turns successive readings of the mount table into calls of the mounted and unmounted handlers.
 * The first observer opens the table and stores a baseline; each later notifier signal or direct
 * checkNow compares a fresh reading with the stored one, replaces it and tells the observers. The
 * descriptor, the stored table and the observer map share one mutex, which is released before
 * handlers run.
 */
#include "Platform/VolumeEventSource.h"

#include <QFile>
#include <QSet>
#include <QSocketNotifier>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool isVolume(const MountInfoEntry& entry)
{
    return entry.mountPoint == QLatin1String("/") || isUserVisibleFileSystem(entry.fsType, entry.source);
}

QVariantMap userInfoFor(const QString& mountPoint) { return {{QStringLiteral("NSDevicePath"), mountPoint}}; }

} // namespace

QList<VolumeMountChange> mountTableChanges(const QList<MountInfoEntry>& before, const QList<MountInfoEntry>& after)
{
    QSet<quint64> beforeIds;
    for (const MountInfoEntry& entry : before)
        if (isVolume(entry))
            beforeIds.insert(entry.mountId);
    QSet<quint64> afterIds;
    for (const MountInfoEntry& entry : after)
        if (isVolume(entry))
            afterIds.insert(entry.mountId);

    // If "/media/a" had mount id 40 before and has 52 now, both loops pick it up although the path
    // is the same: it is reported as unmounted, then as mounted.
    QList<VolumeMountChange> changes;
    for (const MountInfoEntry& entry : before)
        if (isVolume(entry) && !afterIds.contains(entry.mountId))
            changes.append({false, entry.mountPoint});
    for (const MountInfoEntry& entry : after)
        if (isVolume(entry) && !beforeIds.contains(entry.mountId))
            changes.append({true, entry.mountPoint});
    return changes;
}

LinuxVolumeEventSource::LinuxVolumeEventSource(QString mountTablePath) : m_path(std::move(mountTablePath)) {}

LinuxVolumeEventSource::~LinuxVolumeEventSource() { stopWatching(); }

int LinuxVolumeEventSource::addObserver(Handler mounted, Handler unmounted)
{
    std::lock_guard lock(m_mutex);
    // A failed open registers nothing; tokens start at 1, so the answer 0 cannot be mistaken for
    // one.
    if (m_fd < 0 && !startWatching())
        return 0;
    const int token = m_nextToken++;
    m_observers.emplace(token, Observer{std::move(mounted), std::move(unmounted)});
    return token;
}

void LinuxVolumeEventSource::removeObserver(int token)
{
    std::lock_guard lock(m_mutex);
    m_observers.erase(token);
    if (m_observers.empty())
        stopWatching();
}

void LinuxVolumeEventSource::stopWatching()
{
    // The notifier goes first, as it must not be left watching a closed descriptor.
    m_notifier.reset();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_table.clear();
}

bool LinuxVolumeEventSource::startWatching()
{
    m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0)
        return false;
    // The volumes present now become the baseline, so a new watch does not announce them as
    // mounted.
    m_table = readTable();
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Exception);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { checkNow(); });
    return true;
}

QList<MountInfoEntry> LinuxVolumeEventSource::readTable()
{
    QByteArray text;
    // The descriptor stays open between readings, so each one must rewind or it would begin where
    // the last one ended.
    if (::lseek(m_fd, 0, SEEK_SET) != 0)
        return m_table;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return m_table; // unreadable now: nothing changed as far as anyone can tell
        }
        text.append(buffer, got);
    }
    return parseMountInfo(text);
}

void LinuxVolumeEventSource::checkNow()
{
    QList<VolumeMountChange> changes;
    std::map<int, Observer> observers;
    {
        std::lock_guard lock(m_mutex);
        // A call may still arrive after the last observer left and the file was closed.
        if (m_fd < 0)
            return;
        QList<MountInfoEntry> table = readTable();
        changes = mountTableChanges(m_table, table);
        m_table = std::move(table);
        // The copy keeps the loop below valid when a handler alters m_observers; an observer added
        // there hears only of later changes.
        observers = m_observers;
    }
    // Handlers run without the lock: one may add or remove an observer.
    for (const VolumeMountChange& change : std::as_const(changes))
        for (const auto& [token, observer] : observers) {
            const Handler& handler = change.mounted ? observer.mounted : observer.unmounted;
            if (handler)
                handler(userInfoFor(change.mountPoint));
        }
}

#pragma once

#include <QList>
#include <QSet>
#include <QString>

// One application process of the current user, as the process table shows it.
struct ApplicationProcess {
    qint64 pid = 0;
    quint64 startTime = 0;     // the kernel's clock ticks since boot (ProcessHandle::startTimeOf)
    QString name;              // the name the desktop shows for it
    QString path;              // its application bundle, or its program file
    QString iconName;          // a themed icon's name from its desktop entry; "" for a bundle
    quint64 residentBytes = 0; // its resident memory; 0 when it cannot be read
    bool operator==(const ApplicationProcess&) const = default;
};

// The processes of the current user that are applications: a process whose folder belongs to the
// real user (its effective owner) whose program lies inside an application bundle
// ("<name>.app/Contents/MacOS/"), or that was started from a desktop entry (GIO_LAUNCHED_DESKTOP_FILE
// naming this very process, or BAMF_DESKTOP_FILE_HINT), or that owns a window (windowOwners, the
// ids the desktop's client list gives). One process per bundle or desktop entry, the first met
// (the lowest id); a window's owner of neither is one application of its own. Ids 1 and below and
// this program's own process are never listed. The Linux backend is LinuxProcessTable; tests
// install a canned table.
class ProcessTable
{
public:
    virtual ~ProcessTable() = default;

    virtual QList<ApplicationProcess> applicationProcesses(const QSet<qint64>& windowOwners) = 0;

    // The "Name" of a desktop entry's text ("[Desktop Entry]" group, the untranslated key); "" when
    // it has none.
    static QString desktopEntryName(const QByteArray& entry);
    static QString desktopEntryIcon(const QByteArray& entry);
};

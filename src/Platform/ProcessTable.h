#pragma once

#include <QList>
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

// The processes of the current user that are applications. The Linux backend reads /proc: a
// process whose folder belongs to the real user (its effective owner), that is an application:
// its program lies inside an application bundle ("<name>.app/Contents/MacOS/"), or it was started
// from a desktop entry (GIO_LAUNCHED_DESKTOP_FILE naming this very process, or
// BAMF_DESKTOP_FILE_HINT). One process per bundle or desktop entry, the first met (the lowest id).
// Ids 1 and below and this program's own process are never listed. Tests install a canned table.
class ProcessTable
{
public:
    virtual ~ProcessTable() = default;

    virtual QList<ApplicationProcess> applicationProcesses() = 0;

    static ProcessTable& shared();
    static void setShared(ProcessTable* table); // nullptr restores the Linux backend

    // The "Name" of a desktop entry's text ("[Desktop Entry]" group, the untranslated key); "" when
    // it has none.
    static QString desktopEntryName(const QByteArray& entry);
    static QString desktopEntryIcon(const QByteArray& entry);
};

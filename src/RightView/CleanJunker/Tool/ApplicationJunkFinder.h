#pragma once

#include "RightView/CleanJunker/Tool/ApplicationJunkTarget.h"

#include <QSet>
#include <QString>

// The rules of the application-junk category: which cache, log and state folders of the user's
// Library belong to which application, and which data was left behind by applications that are no
// longer installed. Class operations only; everything runs on the junk scan's thread, once per
// scan, and reads the disk afresh each time.
class ApplicationJunkFinder
{
public:
    ApplicationJunkFinder() = delete;

    // Identifiers and names whose folders are never application junk (system services whose data
    // must stay, and this program itself). Built once, shared, never changed.
    static const QSet<QString>& excludedUserCacheDirNames();

    // Whether an identifier looks like the bundle identifier of an application that is gone: it
    // has the shape of a bundle identifier (three labels or more), is neither the system's nor an
    // application group's, is not excluded, and neither equals an installed identifier nor is one's
    // parent or child along its dots.
    static bool isResidualBundleIdentifier(const QString& identifier, const QSet<QString>& installedBundleIDs);

    // The identifier of the sandbox container at path, from its metadata file; fallback when the
    // file is missing, not a regular file, unreadable or names no identifier.
    static QString containerIdentifierAtPath(const QString& path, const QString& fallback);

    // The leftover candidates of a home folder: preferences, saved states, support, cache and log
    // items, a few fixed folders of editors and mail clients, and the Library folders of sandbox
    // containers, each named after an identifier that is not installed as far as the identifier
    // alone can tell. Items reached through a symbolic link are left out, and so is the data of the
    // chat applications, which has a category of its own.
    static ApplicationJunkTargets residualCandidateTargetsForHomeDirectory(const QString& homeDirectory);

    // Resolves the owner of every target against the installed applications, gives pseudo owners
    // (developer-tool caches, system components, other applications' caches), turns the targets of
    // applications that are gone into leftovers, and appends the leftover candidates not yet
    // covered.
    static void markResidualTargets(ApplicationJunkTargets& targets, const QString& homeDirectory);

    // The application-junk targets of a home folder, marked, in the order they were found followed
    // by the appended leftovers.
    static ApplicationJunkTargets applicationJunkTargetsForHomeDirectory(const QString& homeDirectory);
};

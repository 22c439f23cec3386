#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

class FileOperations;

// Class operations every page uses: size texts and their parse, the size of a folder tree, the
// system version, the login name, the folder tables of installed software, the per-user settings
// file and the network test. There are no instances and no state; everything is safe on any
// thread. The drawing half (highlighted text, image resizing) is CommUtiGraphics, in the UI library.
class CommUti
{
public:
    CommUti() = delete;

    // Size texts, all in powers of 1024, formatted in the C locale ("1.50 MB" whatever the user's
    // language). KB, MB or GB, computed in single precision: the count as a float times the float
    // factor 2^-10, 2^-20 or 2^-30 (0 gives "0.00 KB"; there is no TB step).
    static QString convertVolSpace(quint64 bytes);
    // "%.0f byte" up to 1023 (negative counts included), then KB, MB, GB and TB; the quotient is
    // computed in double precision and rounded to single precision.
    static QString longlongConvertVolSpace(qint64 bytes);
    static QString longlongDiskSize(qint64 bytes); // the same text as longlongConvertVolSpace

    // The byte count of a size text made by the operations above: its leading number (read as a
    // single-precision value) times the unit of its "KB", "MB", "GB" or "TB" suffix, truncated.
    // A null or empty text, a zero value and any other suffix ("512 byte" included) give 0.
    static quint64 volSpaceFromString(const QString& text);

    // The leftover style of a size text: "<n> Byte" below 1000 bytes, then 1000-based units with
    // no trailing zeros ("1 KB", "1.6 MB", "1.23 GB").
    static QString convertLeftoverSpace(quint64 bytes);

    // The total logical size of everything that is not a folder in the tree at path: a plain file
    // gives its own size, a folder the sum over its tree (folder entries add nothing), a missing
    // path 0. Symbolic links count with their own size and are never followed; a file with several
    // hard links counts each time it is met. The walk stays on the file system the path is on
    // (another volume mounted inside the tree is not entered), has no depth limit, and skips what
    // it cannot read.
    static quint64 sizeOfFileRef(const QString& path);

    // The system version as major × 100 + minor, with the minor written in two digits:
    // 10.13 → 1013, 10.9 → 1009, 13.0 → 1300.
    static int getSystemVersion();
    // The system version's three numbers; each out-pointer may be null. 10, 0, 0 when the system
    // cannot tell.
    static void getSystemVersionMajorMinorBugFix(int* major, int* minor, int* bugFix);
    // Decodes a binary-coded-decimal version answer (0xMMmb) into its numbers; each out-pointer may
    // be null.
    static void decodeSystemVersionBcd(quint32 bcd, int* major, int* minor, int* bugFix);

    // The login name of the real user id from the password database ("" when it has no entry).
    // The environment's "USER" is not trusted: it decides which folders are scanned and cleaned.
    static QString userName();

    // Folder tables, the user's domain before the local one; existence is not checked.
    static QStringList applicationPaths();    // ~/Applications, /Applications, ~/Desktop, ~/Downloads
    static QStringList widgetPaths();         // ~/Library/Widgets, /Library/Widgets
    static QStringList preferencePanePaths(); // ~/Library/PreferencePanes, /Library/PreferencePanes
    static QStringList pluginPaths();         // ten plug-in folders per Library folder, then Input Methods

    // The per-user settings file "StringMessage.plist" in the folder "Pomvex" of the user's
    // Application Support folder. The first makes sure the folder exists; the second also seeds a
    // missing file from the application's resource of the same name (an empty dictionary when the
    // resource is missing), looking at what is there through the file operations given. Failures
    // are not reported: the path is answered all the same, and readers then find nothing there.
    static QString userStringMessagePlistPath();
    static QString stringMessagePlistPath(FileOperations& files);

    // Whether the network can be used: the default route is reachable without a connection having
    // to be set up first.
    static bool isCanBeUseNetWork();
};

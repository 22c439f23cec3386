#pragma once

#include "Platform/ProcessRunner.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

// The administrator removal: a fixed shell command run as root that removes one entry of a folder,
// and only the entry that was examined. It gets four values, always as separate arguments and never
// as part of the command's text: the folder (a physical path), the entry's name, and the
// "device:inode" of the folder and of the entry. One step after the other, each only when the one
// before succeeded:
//   0. the name is one plain name: not empty, not "." or "..", no "/" in it (a path, or a trailing
//   slash that would lead through a link, reaches past the folder);
//   1. enter the folder physically; 2. the physical working folder is the folder given;
//   3. the folder's device:inode is the one given; 4. the entry is no symbolic link;
//   5. the entry's device:inode is the one given; 6. remove the entry (recursively, staying on its
//   file system); 7. nothing exists under the name any more; 8. no symbolic link is left there.
//
// A script object is made once per cleanup session and run once per entry. A failed run answers an
// error dictionary like an AppleScript error: {errorNumberKey: number, errorMessageKey: text};
// errorNumber -128 means the user dismissed the administrator prompt.
class AdministratorScript
{
public:
    static const QString errorNumberKey;  // "NSAppleScriptErrorNumber"
    static const QString errorMessageKey; // "NSAppleScriptErrorMessage"
    static constexpr int userCanceledNumber = -128;

    virtual ~AdministratorScript() = default;

    // Runs the removal with the four values (folder, name, folder id, entry id). Answers true when it
    // succeeded; otherwise *errorInfo (when given) holds the error dictionary.
    virtual bool executeOpen(const QStringList& values, QVariantMap* errorInfo) = 0;

    // The fixed command text; it reads its values as "$1" to "$4".
    static QString removalCommand();
    // The shell's argument vector: "-c", the command, "sh" for $0, then the four values.
    static QStringList shellArguments(const QStringList& values);
};

// Linux backend: pkexec runs the removal as root. The program ships the fixed command as a program
// of its own, "remove-entry" among its resources, named by its polkit action
// (com.velmora.kvz.pomvex.remove-entry), whose grant polkit keeps for a while: one password covers
// a whole clean. Without that program, pkexec runs /bin/sh with the fixed command, under polkit's
// general action, which asks on every run.
class PkexecAdministratorScript : public AdministratorScript
{
public:
    static const QString pkexecPath;      // "/usr/bin/pkexec"
    static const QString removalActionId; // "com.velmora.kvz.pomvex.remove-entry"

    // launcher: the program that raises privileges ("" runs the command directly, with the
    // process's own rights). program: the removal program ("" runs the fixed command through
    // /bin/sh).
    explicit PkexecAdministratorScript(QString launcher = pkexecPath, QString program = QString());

    // The removal program among the application's resources, or "" when there is none.
    static QString removalProgram();
    // What the launcher (or, without one, the system) runs: the program and its arguments.
    QStringList commandLine(const QStringList& values) const;

    bool executeOpen(const QStringList& values, QVariantMap* errorInfo) override;

    // Whether running as administrator could do more than this process already can: not root
    // already, and pkexec is there.
    static bool canRaisePrivileges();

    // The error dictionary for a finished run, or an empty map when it succeeded.
    static QVariantMap errorInfoForResult(const ProcessResult& result, bool throughLauncher);

private:
    QString m_launcher;
    QStringList m_prefix; // the program and its arguments before the values
};

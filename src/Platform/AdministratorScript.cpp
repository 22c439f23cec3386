/*
 * Assembles the root removal command, runs it through an optional launcher and turns the finished
 * process into an error dictionary. The constructor fixes everything that stands before the four
 * values, commandLine() joins the two parts, and executeOpen() runs the result.
 * errorInfoForResult() alone decides what counts as success: an empty map. removalProgram() and
 * canRaisePrivileges() are separate probes of the file system and the process, and executeOpen()
 * consults neither.
 */
#include "Platform/AdministratorScript.h"

#include "Platform/PlatformFolders.h"

#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

const QString AdministratorScript::errorNumberKey = QStringLiteral("NSAppleScriptErrorNumber");
const QString AdministratorScript::errorMessageKey = QStringLiteral("NSAppleScriptErrorMessage");
const QString PkexecAdministratorScript::pkexecPath = QStringLiteral("/usr/bin/pkexec");
const QString PkexecAdministratorScript::removalActionId = QStringLiteral("com.velmora.kvz.pomvex.remove-entry");

namespace {
const QString shellPath = QStringLiteral("/bin/sh");

// pkexec's own exit statuses.
constexpr int pkexecDismissed = 126;
constexpr int pkexecNotAuthorized = 127;
constexpr int notAuthorizedNumber = -60005;

// The number is always present, so a failure can never look like the empty map that means success.
// The message key is left out when there is no text.
QVariantMap errorDictionary(int number, const QString& message)
{
    QVariantMap info;
    info.insert(AdministratorScript::errorNumberKey, number);
    if (!message.isEmpty())
        info.insert(AdministratorScript::errorMessageKey, message);
    return info;
}
} // namespace

QString AdministratorScript::removalCommand()
{
    // The values are expanded inside double quotes, so a space or "$" in a name is not parsed as
    // shell code. A refused name runs false, which breaks the && chain; a name no pattern matches
    // leaves the case with status 0. The "./" keeps a name beginning with "-" from being read as
    // an option. The last test is needed because -e follows links and so misses a dangling one.
    return QStringLiteral(
        "case \"$2\" in ''|.|..|*/*) echo 'refused: the name is no single name in the folder' >&2; false ;; esac"
        " && cd -P -- \"$1\""
        " && [ \"$(/bin/pwd -P)\" = \"$1\" ]"
        " && [ \"$(/usr/bin/stat -c '%d:%i' -- .)\" = \"$3\" ]"
        " && [ ! -L \"./$2\" ]"
        " && [ \"$(/usr/bin/stat -c '%d:%i' -- \"./$2\")\" = \"$4\" ]"
        " && /bin/rm -r --one-file-system -- \"./$2\""
        " && [ ! -e \"./$2\" ]"
        " && [ ! -L \"./$2\" ]");
}

QStringList AdministratorScript::shellArguments(const QStringList& values)
{
    // "sh" fills $0; without it the folder would land there and every value would shift down by
    // one.
    return QStringList{QStringLiteral("-c"), removalCommand(), QStringLiteral("sh")} + values;
}

PkexecAdministratorScript::PkexecAdministratorScript(QString launcher, QString program) : m_launcher(std::move(launcher))
{
    // Made once: every run only appends its four values.
    m_prefix = program.isEmpty() ? QStringList{shellPath} + shellArguments({}) : QStringList{program};
}

QString PkexecAdministratorScript::removalProgram()
{
    const QString path = PlatformFolders::resourcePath(QStringLiteral("remove-entry"));
    struct stat status {};
    // A searchable folder also passes X_OK, hence the test for a regular file.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode)
        || ::access(QFile::encodeName(path).constData(), X_OK) != 0)
        return QString();
    return path;
}

QStringList PkexecAdministratorScript::commandLine(const QStringList& values) const
{
    return m_launcher.isEmpty() ? m_prefix + values : QStringList{m_launcher} + m_prefix + values;
}

bool PkexecAdministratorScript::executeOpen(const QStringList& values, QVariantMap* errorInfo)
{
    const bool throughLauncher = !m_launcher.isEmpty();
    const QStringList command = commandLine(values);
    // The command is never empty, because m_prefix holds at least the program.
    const ProcessResult result = runProcess(command.first(), command.mid(1));
    const QVariantMap info = errorInfoForResult(result, throughLauncher);
    // On success *errorInfo is left as it was, so the return value has to be looked at first.
    if (info.isEmpty())
        return true;
    if (errorInfo)
        *errorInfo = info;
    return false;
}

bool PkexecAdministratorScript::canRaisePrivileges()
{
    return ::geteuid() != 0 && ::access(pkexecPath.toLocal8Bit().constData(), X_OK) == 0;
}

QVariantMap PkexecAdministratorScript::errorInfoForResult(const ProcessResult& result, bool throughLauncher)
{
    // The exit code is looked at only once the process is known to have started and ended by
    // itself.
    if (!result.started)
        return errorDictionary(-1, QStringLiteral("The administrator command could not be started."));
    if (result.crashed || result.timedOut)
        return errorDictionary(-1, QStringLiteral("The administrator command ended abnormally."));
    if (result.exitCode == 0)
        return {};
    // These statuses have pkexec's meaning only when a launcher ran. A shell run directly uses 126
    // and 127 for a command it cannot execute or find, so 126 gives -128 with a launcher and plain
    // 126 without one.
    if (throughLauncher && result.exitCode == pkexecDismissed)
        return errorDictionary(userCanceledNumber, QStringLiteral("User canceled."));
    if (throughLauncher && result.exitCode == pkexecNotAuthorized)
        return errorDictionary(notAuthorizedNumber, QStringLiteral("Not authorized to run the command as administrator."));
    // As a shell command run for a script: the number is the exit status, the message its error text.
    return errorDictionary(result.exitCode, QString::fromUtf8(result.errorOutput).trimmed());
}

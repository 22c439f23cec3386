/*
 * Runs the disk utility as a child process and reports the outcome at two levels. runDiskUtil
 * copies what the process runner tells into a DiskUtilResult and logs a failed start, a timeout
 * and any diagnostics. ExecDiskUtilCommandWithArgs builds on it and turns the standard output of a
 * successful run into a property list value, so its callers get either a parsed value or nothing.
 */
#include "RightView/DiskManger/Tool/ExecDiskUtilCommandWithArgs.h"

#include "Platform/Log.h"
#include "Platform/ProcessRunner.h"
#include "Platform/PropertyList.h"

DiskUtilResult runDiskUtil(const QString& diskUtility, const QStringList& arguments, int timeoutMs)
{
    DiskUtilResult result;
    if (arguments.isEmpty())
        return result;
    ProcessResult run = runProcess(diskUtility, arguments, OutputChannels::Separate, {}, timeoutMs);
    result.started = run.started;
    result.crashed = run.crashed;
    result.timedOut = run.timedOut;
    result.exitStatus = run.exitCode;
    result.standardOutput = std::move(run.output);
    result.standardError = std::move(run.errorOutput);
    if (!result.started)
        writeLog(QStringLiteral("diskutil %1: could not start %2").arg(arguments.join(QLatin1Char(' ')), diskUtility));
    if (result.timedOut)
        writeLog(QStringLiteral("diskutil %1: no answer within %2 ms, stopped")
                     .arg(arguments.join(QLatin1Char(' ')), QString::number(timeoutMs)));
    if (!result.standardError.isEmpty())
        writeLog(QStringLiteral("diskutil %1: %2")
                     .arg(arguments.join(QLatin1Char(' ')), QString::fromUtf8(result.standardError).trimmed()));
    return result;
}

std::optional<QVariant> ExecDiskUtilCommandWithArgs(const QString& diskUtility, const QStringList& arguments,
                                                    int timeoutMs, bool* timedOut)
{
    // Cleared before the first return, so empty arguments don't leave an old value in the caller's
    // flag.
    if (timedOut)
        *timedOut = false;
    if (arguments.isEmpty())
        return std::nullopt;
    const DiskUtilResult run = runDiskUtil(diskUtility, arguments, timeoutMs);
    if (timedOut)
        *timedOut = run.timedOut;
    if (!run.succeeded()) {
        // runDiskUtil has already logged a failed start or a timeout; what is left to log here is
        // a signal or a non-zero status.
        if (run.started && !run.timedOut)
            writeLog(QStringLiteral("diskutil %1: ended with status %2%3")
                         .arg(arguments.join(QLatin1Char(' ')), QString::number(run.exitStatus),
                              run.crashed ? QStringLiteral(" (signal)") : QString()));
        return std::nullopt;
    }
    std::optional<QVariant> parsed = PropertyList::parse(run.standardOutput);
    if (!parsed)
        writeLog(QStringLiteral("diskutil %1: the output is not a property list").arg(arguments.join(QLatin1Char(' '))));
    return parsed;
}

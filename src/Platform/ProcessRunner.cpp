#include "Platform/ProcessRunner.h"

#include "Platform/CompatibilityTools.h"

#include <QProcess>

ProcessResult runProcess(const QString& program, const QStringList& arguments, OutputChannels channels,
                         const QByteArray& input, int timeoutMs)
{
    ProcessResult result;
    QProcess process;
    process.setProcessChannelMode(channels == OutputChannels::Merged ? QProcess::MergedChannels
                                                                     : QProcess::SeparateChannels);
    process.start(CompatibilityTools::programFor(program), arguments, QIODevice::ReadWrite);
    if (!process.waitForStarted(-1))
        return result;
    result.started = true;
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        result.timedOut = true;
        process.kill();
        process.waitForFinished(-1);
    }
    result.crashed = process.exitStatus() == QProcess::CrashExit;
    result.exitCode = process.exitCode();
    result.output = process.readAllStandardOutput();
    if (channels == OutputChannels::Separate)
        result.errorOutput = process.readAllStandardError();
    return result;
}

bool startDetachedProcess(const QString& program, const QStringList& arguments)
{
    return QProcess::startDetached(CompatibilityTools::programFor(program), arguments);
}

bool startDetachedProcess(const QString& program, const QStringList& arguments, qint64* pid)
{
    return QProcess::startDetached(CompatibilityTools::programFor(program), arguments, QString(), pid);
}

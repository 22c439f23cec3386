/*
 * Runs a child program and pumps its two output channels until it ends, is stopped or writes too
 * much. Each turn checks the stop flag and the limit, waits briefly for output and drains both
 * channels. The callback runs inside that loop, so a slow one delays the next look at the flag.
 */
#include "Platform/StreamingProcess.h"

#include "Platform/CompatibilityTools.h"
#include "Platform/Log.h"

#include <QProcess>

namespace {
constexpr qsizetype kErrorKept = 64 * 1024;
constexpr int kStopLookMs = 100; // how often a run looks at its stop flag
}

ProcessResult runStreamingProcess(const QString& program, const QStringList& arguments,
                                  const std::function<void(const QByteArray& chunk)>& output,
                                  const std::atomic<bool>* stop)
{
    ProcessResult result;
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(CompatibilityTools::programFor(program), arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(-1)) {
        writeLog(QStringLiteral("could not start %1").arg(program));
        return result;
    }
    result.started = true;
    qint64 written = 0;
    auto drain = [&] {
        const QByteArray chunk = process.readAllStandardOutput();
        const QByteArray error = process.readAllStandardError();
        written += chunk.size() + error.size();
        // Both channels count together, and the flag stays set. The chunk that crosses the limit
        // is not handed over; the loop kills the program on its next turn.
        result.outputTooLarge = result.outputTooLarge || written > kDefaultOutputLimitBytes;
        if (result.outputTooLarge)
            return;
        if (!chunk.isEmpty() && output)
            output(chunk);
        // Once 64 KiB are kept, left(0) adds nothing, but the channel is still emptied.
        result.errorOutput.append(error.left(kErrorKept - result.errorOutput.size()));
    };
    while (process.state() != QProcess::NotRunning) {
        if ((stop && stop->load()) || result.outputTooLarge) {
            process.kill();
            process.waitForFinished(-1);
            break;
        }
        process.waitForReadyRead(kStopLookMs);
        drain();
    }
    drain(); // what the program wrote just before it ended
    // A program killed above by a signal counts as crashed too.
    result.crashed = process.exitStatus() == QProcess::CrashExit;
    result.exitCode = process.exitCode();
    return result;
}

/*
 * Runs a program to its end on the calling thread, hands it the input and collects its output up
 * to a bound. The ready-read signals arrive during the blocking waits and move each chunk into the
 * collector, which kills the program once the bound is passed. The result is filled in only after
 * the process has ended and the pipes have been emptied a last time.
 */
#include "Platform/ProcessRunner.h"

#include "Platform/CompatibilityTools.h"

#include <QProcess>
#include <algorithm>

namespace {

// Moves what the program wrote out of the process as it comes (the process reads its pipes while
// it waits and tells of each chunk at once, on this thread), and kills the program once it has
// written more than the bound.
class BoundedOutput
{
public:
    // A negative bound counts as 0, so the first byte written ends the program.
    BoundedOutput(QProcess& process, bool separate, qint64 maxBytes)
        : m_process(process), m_separate(separate), m_maxBytes(std::max<qint64>(maxBytes, 0))
    {
    }

    void take()
    {
        append(m_output, m_process.readAllStandardOutput());
        if (m_separate)
            append(m_errorOutput, m_process.readAllStandardError());
    }

    bool tooLarge() const { return m_tooLarge; }
    QByteArray& output() { return m_output; }
    QByteArray& errorOutput() { return m_errorOutput; }

private:
    void append(QByteArray& into, const QByteArray& chunk)
    {
        if (chunk.isEmpty() || m_tooLarge)
            return;
        // Both streams draw on one bound: with 100 allowed and 70 and 20 bytes kept, a chunk of 10
        // still fits, while one of 11 is cut to 10 and kills the program.
        const qint64 room = m_maxBytes - m_output.size() - m_errorOutput.size();
        if (chunk.size() <= room) {
            into.append(chunk);
            return;
        }
        into.append(chunk.left(room));
        m_tooLarge = true;
        m_process.kill();
    }

    QProcess& m_process;
    bool m_separate;
    qint64 m_maxBytes;
    bool m_tooLarge = false;
    QByteArray m_output;
    QByteArray m_errorOutput;
};

} // namespace

ProcessResult runProcess(const QString& program, const QStringList& arguments, OutputChannels channels,
                         const QByteArray& input, int timeoutMs, qint64 maxOutputBytes)
{
    ProcessResult result;
    QProcess process;
    const bool separate = channels == OutputChannels::Separate;
    process.setProcessChannelMode(separate ? QProcess::SeparateChannels : QProcess::MergedChannels);
    BoundedOutput bounded(process, separate, maxOutputBytes);
    QObject::connect(&process, &QProcess::readyReadStandardOutput, [&bounded] { bounded.take(); });
    if (separate)
        QObject::connect(&process, &QProcess::readyReadStandardError, [&bounded] { bounded.take(); });

    process.start(CompatibilityTools::programFor(program), arguments, QIODevice::ReadWrite);
    if (!process.waitForStarted(-1))
        return result;
    result.started = true;
    if (!input.isEmpty())
        process.write(input);
    // Takes effect once the pending input is written; a program that reads its input to the end
    // would otherwise wait for ever.
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        // A program killed for its output is not reported as timed out as well.
        result.timedOut = !bounded.tooLarge();
        process.kill();
        // Waits without limit after the kill, so that the exit status read below is final.
        process.waitForFinished(-1);
    }
    bounded.take();
    // The collector is destroyed before the process, so no signal may reach it from here on.
    QObject::disconnect(&process, nullptr, nullptr, nullptr);
    result.outputTooLarge = bounded.tooLarge();
    result.crashed = process.exitStatus() == QProcess::CrashExit;
    result.exitCode = process.exitCode();
    result.output = std::move(bounded.output());
    result.errorOutput = std::move(bounded.errorOutput());
    return result;
}

bool startDetachedProcess(const QString& program, const QStringList& arguments)
{
    return QProcess::startDetached(CompatibilityTools::programFor(program), arguments);
}

bool startDetachedProcess(const QString& program, const QStringList& arguments, qint64* pid)
{
    // The empty string is the working directory: the program starts in the caller's.
    return QProcess::startDetached(CompatibilityTools::programFor(program), arguments, QString(), pid);
}

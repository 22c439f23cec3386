#include "Platform/StreamingProcess.h"

#include "Platform/CompatibilityTools.h"

#include "Platform/Log.h"
#include "Platform/ProcessRunner.h"

#include <QProcess>

StreamingProcess::StreamingProcess() = default;

StreamingProcess::~StreamingProcess()
{
    if (m_process) {
        m_process->disconnect();
        if (m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            m_process->waitForFinished(1000);
        }
    }
}

bool StreamingProcess::start(const QString& program, const QStringList& arguments, Handlers handlers)
{
    if (m_process)
        return false;
    m_handlers = std::move(handlers);
    m_process = std::make_unique<QProcess>();
    QProcess* process = m_process.get();
    process->setProcessChannelMode(QProcess::SeparateChannels);
    auto drainOutput = [this, process] {
        const QByteArray chunk = process->readAllStandardOutput();
        if (!chunk.isEmpty() && m_handlers.output)
            m_handlers.output(chunk);
    };
    QObject::connect(process, &QProcess::readyReadStandardOutput, drainOutput);
    QObject::connect(process, &QProcess::readyReadStandardError, [process, program] {
        const QByteArray error = process->readAllStandardError().trimmed();
        if (!error.isEmpty())
            writeLog(QStringLiteral("%1: %2").arg(program, QString::fromUtf8(error)));
    });
    QObject::connect(process, &QProcess::finished, [this, process, drainOutput](int exitCode, QProcess::ExitStatus status) {
        drainOutput(); // what the child wrote just before it exited
        if (m_handlers.finished)
            m_handlers.finished(status == QProcess::CrashExit, exitCode);
    });
    process->start(CompatibilityTools::programFor(program), arguments, QIODevice::ReadOnly);
    if (!process->waitForStarted()) {
        writeLog(QStringLiteral("could not start %1").arg(program));
        process->disconnect();
        return false;
    }
    return true;
}

bool StreamingProcess::isRunning() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

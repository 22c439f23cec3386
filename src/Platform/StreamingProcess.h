#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QProcess;

// A child process whose standard output is handed over chunk by chunk as it arrives, then its end.
// Its standard error is logged, never handed over. The output that is still in the pipe when the
// child exits is handed over before the end. Runs on the thread that started it (the main thread),
// which must run an event loop; the process runs as long as this object lives.
class StreamingProcess
{
public:
    struct Handlers {
        std::function<void(const QByteArray& chunk)> output;
        std::function<void(bool crashed, int exitStatus)> finished;
    };

    StreamingProcess();
    ~StreamingProcess(); // ends a child still running
    StreamingProcess(const StreamingProcess&) = delete;
    StreamingProcess& operator=(const StreamingProcess&) = delete;

    // Starts the program at CompatibilityTools::programFor(program) with the argument vector; answers whether it
    // started. A program that cannot start calls nothing.
    bool start(const QString& program, const QStringList& arguments, Handlers handlers);
    bool isRunning() const;

private:
    std::unique_ptr<QProcess> m_process;
    Handlers m_handlers;
};

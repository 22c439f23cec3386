/*
 * Sends diagnostic lines to syslog or to a replaceable sink, with one mutex guarding the sink.
 */
#include "Platform/Log.h"

#include <QtGlobal>

#include <mutex>
#include <syslog.h>

namespace {
std::mutex sinkMutex;
std::function<void(const QString&)>& sink()
{
    static std::function<void(const QString&)> s;
    return s;
}
}

void writeLog(const QString& line)
{
    {
        // Held while the sink runs, so a sink must not call writeLog or setLogSink: the mutex is
        // not recursive.
        std::lock_guard lock(sinkMutex);
        if (sink()) {
            sink()(line);
            return;
        }
    }
    syslog(LOG_NOTICE, "%s", line.toUtf8().constData());
}

void setLogSink(std::function<void(const QString&)> s)
{
    std::lock_guard lock(sinkMutex);
    sink() = std::move(s);
}

void sendQtMessagesToLog()
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
        syslog(LOG_NOTICE, "%s", message.toUtf8().constData());
    });
}

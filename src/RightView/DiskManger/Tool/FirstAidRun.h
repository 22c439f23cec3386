#pragma once

#include "Platform/StreamingProcess.h"

#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <functional>

// One first-aid run (verify or repair) of the disk utility: each chunk of its output becomes one row
// of the run's own window, the bar moving 5 per chunk up to 99, and its end fills the bar. Every run
// has its own chunk count and its own decoder, so a character split between two chunks is shown
// whole, and an earlier run that is still going never touches a later run's window.
class FirstAidRun
{
public:
    struct Sink {
        std::function<void(const QString& row, int notices)> row; // notices: chunks so far
        std::function<void()> finished;
    };

    FirstAidRun(QString diskUtility, QStringList arguments, Sink sink);

    // Starts the disk utility; false when it could not start (the sink then hears of nothing).
    bool start();
    void setSink(Sink sink) { m_sink = std::move(sink); }
    // The sink hears nothing more; the disk utility runs to its end.
    void detach() { m_sink = {}; }

    int chunkCount() const { return m_chunks; }
    bool isFinished() const { return m_finished; }
    const QStringList& arguments() const { return m_arguments; }

private:
    void chunk(const QByteArray& bytes);

    QString m_diskUtility;
    QStringList m_arguments;
    Sink m_sink;
    StreamingProcess m_process;
    QStringDecoder m_decoder{QStringDecoder::Utf8};
    int m_chunks = 0;
    bool m_finished = false;
};

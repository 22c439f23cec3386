#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <functional>

// What one first-aid run (verify or repair) shows while it runs: each chunk of the disk utility's
// output becomes one row of the run's own window, the bar moving 5 per chunk up to 99. Every run
// has its own chunk count and its own decoder, so a character split between two chunks is shown
// whole, and an earlier run that is still going never touches a later run's window. Main thread.
class FirstAidRun
{
public:
    struct Sink {
        std::function<void(const QString& row, int notices)> row; // notices: chunks so far
    };

    explicit FirstAidRun(Sink sink) : m_sink(std::move(sink)) {}

    // One chunk of the output, as it came.
    void chunk(const QByteArray& bytes);

    int chunkCount() const { return m_chunks; }

    // Whether every line of the text is already among the lines shown (a reason the disk utility
    // printed on its standard output as well as on its error stream is not shown twice).
    bool hasShown(const QString& text) const;

private:
    Sink m_sink;
    QStringDecoder m_decoder{QStringDecoder::Utf8};
    int m_chunks = 0;
    QString m_shown; // everything shown so far, as it came
};

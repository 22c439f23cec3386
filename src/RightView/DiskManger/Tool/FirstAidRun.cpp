#include "RightView/DiskManger/Tool/FirstAidRun.h"

#include "Platform/Log.h"
#include "RightView/DiskManger/Tool/DiskPageModel.h"

FirstAidRun::FirstAidRun(QString diskUtility, QStringList arguments, Sink sink)
    : m_diskUtility(std::move(diskUtility)), m_arguments(std::move(arguments)), m_sink(std::move(sink))
{
}

bool FirstAidRun::start()
{
    if (m_arguments.isEmpty())
        return false;
    return m_process.start(m_diskUtility, m_arguments,
                           {[this](const QByteArray& bytes) { chunk(bytes); },
                            [this](bool, int) {
                                m_finished = true;
                                if (m_sink.finished)
                                    m_sink.finished();
                            }});
}

void FirstAidRun::chunk(const QByteArray& bytes)
{
    ++m_chunks;
    const QString text = m_decoder.decode(bytes);
    writeLog(QStringLiteral("---%1").arg(double(5 * m_chunks), 0, 'f', 6));
    if (text.isEmpty())
        return; // only part of a character so far
    if (m_sink.row)
        m_sink.row(firstAidRowText(text), m_chunks);
}

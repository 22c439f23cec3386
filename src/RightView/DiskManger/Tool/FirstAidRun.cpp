/*
 * Decodes a run's output piece by piece, passes finished text to the sink as rows and keeps it for
 * later duplicate checks.
 */
#include "RightView/DiskManger/Tool/FirstAidRun.h"

#include "Platform/Log.h"
#include "RightView/DiskManger/Tool/DiskPageModel.h"

void FirstAidRun::chunk(const QByteArray& bytes)
{
    // Counted before decoding, so a chunk that completes no character still counts; the third
    // chunk logs "---15.000000".
    ++m_chunks;
    const QString text = m_decoder.decode(bytes);
    writeLog(QStringLiteral("---%1").arg(double(5 * m_chunks), 0, 'f', 6));
    if (text.isEmpty())
        return; // only part of a character so far
    m_shown += text;
    if (m_sink.row)
        m_sink.row(firstAidRowText(text), m_chunks);
}

bool FirstAidRun::hasShown(const QString& text) const
{
    const QStringList shown = m_shown.split(QLatin1Char('\n'));
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!shown.contains(line))
            return false;
    return true;
}

#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

// The stand-in disk utility (tests/standins/diskutil) steered for one test: its answers in a
// private folder (optionally filled from a fixture folder first), every call it gets recorded in a
// log. Sets the stand-in's own environment while it lives; the program under test inherits it.
class DiskUtilStandIn
{
public:
    explicit DiskUtilStandIn(const QString& fixtureFolder = {})
    {
        QDir().mkpath(answers());
        if (!fixtureFolder.isEmpty()) {
            const QDir fixtures(fixtureFolder);
            for (const QString& name : fixtures.entryList(QDir::Files))
                QFile::copy(fixtures.filePath(name), QDir(answers()).filePath(name));
        }
        qputenv("DISKUTIL_STANDIN_ANSWERS", answers().toLocal8Bit());
        qputenv("DISKUTIL_STANDIN_LOG", logPath().toLocal8Bit());
    }
    ~DiskUtilStandIn()
    {
        qunsetenv("DISKUTIL_STANDIN_ANSWERS");
        qunsetenv("DISKUTIL_STANDIN_LOG");
    }
    DiskUtilStandIn(const DiskUtilStandIn&) = delete;
    DiskUtilStandIn& operator=(const DiskUtilStandIn&) = delete;

    static QString program() { return QStringLiteral(POMVEX_SOURCE_DIR "/tests/standins/diskutil"); }
    // The Mac of the tests: an APFS start volume with its system volumes, an external FAT32 stick
    // without a partition UUID, an external HFS+ disk and two volumes that show as "Untitled"; it
    // makes APFS, Mac OS Extended, ExFAT and MS-DOS FAT32 ("listFilesystems -plist").
    static QString macFixture() { return QStringLiteral(POMVEX_SOURCE_DIR "/tests/DiskManger/fixtures/mac"); }

    QString answers() const { return m_dir.filePath(QStringLiteral("answers")); }
    QString logPath() const { return m_dir.filePath(QStringLiteral("calls.log")); }

    // The answer to one argument vector: standard output, standard error, exit status.
    void answer(const QStringList& arguments, const QByteArray& output, const QByteArray& error = {},
                int status = 0) const
    {
        write(arguments, QStringLiteral(".out"), output);
        if (!error.isEmpty())
            write(arguments, QStringLiteral(".err"), error);
        if (status != 0)
            write(arguments, QStringLiteral(".status"), QByteArray::number(status));
    }
    // The answer printed one chunk at a time, with a pause after each.
    void answerInChunks(const QStringList& arguments, const QList<QByteArray>& chunks, double pauseSeconds = 0.2) const
    {
        for (qsizetype i = 0; i < chunks.size(); ++i)
            write(arguments, QStringLiteral(".%1").arg(i + 1), chunks.at(i));
        write(arguments, QStringLiteral(".pause"), QByteArray::number(pauseSeconds));
    }
    // Removes every answer to the argument vector: the stand-in then fails it.
    void forget(const QStringList& arguments) const
    {
        for (const char* suffix : {".out", ".err", ".status", ".pause"})
            QFile::remove(answerPath(arguments, QLatin1String(suffix)));
        for (int chunk = 1; QFile::remove(answerPath(arguments, QStringLiteral(".%1").arg(chunk))); ++chunk) {
        }
    }

    // Every call so far, in order, as its argument vector.
    QList<QStringList> calls() const
    {
        QList<QStringList> calls;
        QFile log(logPath());
        if (!log.open(QIODevice::ReadOnly))
            return calls;
        for (const QByteArray& line : log.readAll().split('\n')) {
            if (line.isEmpty())
                continue;
            QStringList arguments;
            for (const QJsonValue& value : QJsonDocument::fromJson(line).array())
                arguments.append(value.toString());
            calls.append(arguments);
        }
        return calls;
    }

private:
    QString answerPath(const QStringList& arguments, const QString& suffix) const
    {
        return QDir(answers()).filePath(arguments.join(QLatin1Char(' ')).replace(QLatin1Char('/'), QLatin1Char('%'))
                                        + suffix);
    }
    void write(const QStringList& arguments, const QString& suffix, const QByteArray& bytes) const
    {
        QFile file(answerPath(arguments, suffix));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
    }

    QTemporaryDir m_dir;
};

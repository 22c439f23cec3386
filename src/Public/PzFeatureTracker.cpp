#include "Public/PzFeatureTracker.h"

#include "Platform/HttpClient.h"
#include "Platform/OwnFile.h"
#include "Platform/PlatformFolders.h"
#include "Platform/UsageIdSource.h"
#include "Public/ReportUrls.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSemaphore>
#include <QStringDecoder>
#include <algorithm>
#include <limits>
#include <memory>
#include <optional>

namespace {

const QString counterFileName = QStringLiteral("stats.json");
const QString unknownUid = QStringLiteral("unknown_mac_id");

constexpr int reportTimeoutMs = 3000;
constexpr int reportWaitMs = 2000;

// A few dozen counters take a few kilobytes; anything much larger is not a counter file.
constexpr qint64 maxCounterFileBytes = 1024 * 1024;

// The file's bytes, or nothing when it is missing, cannot be read or is no regular file of at most
// maxCounterFileBytes.
std::optional<QByteArray> readFile(const QString& path)
{
    return OwnFile::readOwnFile(path, maxCounterFileBytes);
}

// A stored count; anything that is not a number reads as 0, a fraction as its whole part.
qint64 storedCount(const QJsonValue& value)
{
    if (!value.isDouble())
        return 0;
    constexpr double limit = 9.0e18; // inside qint64, so the conversion below is defined
    return value.toInteger(qint64(std::clamp(value.toDouble(), -limit, limit)));
}

} // namespace

const QString PzFeatureTracker::folderName = QStringLiteral("com.velmora.tracker");

PzFeatureTracker::PzFeatureTracker(HttpClient& http, UsageIdSource& usageIds, const UserDefaults& defaults)
    : m_http(http), m_usageIds(usageIds), m_defaults(defaults)
{
    // Only for its side effect: the counter folder exists from the start.
    setupJsonFilePath();
}

QString PzFeatureTracker::setupJsonFilePath()
{
    const QString support = PlatformFolders::applicationSupportDirectory();
    if (support.isEmpty())
        return QString();
    const QString folder = support + QLatin1Char('/') + folderName;
    if (!QDir(folder).exists() && !QDir().mkpath(folder))
        return QString();
    return folder + QLatin1Char('/') + counterFileName;
}

void PzFeatureTracker::logFeatureUse(const QString& eventName)
{
    if (eventName.isEmpty())
        return;
    const QString path = setupJsonFilePath();
    if (path.isEmpty())
        return;

    std::lock_guard lock(m_lock);
    QJsonObject counters;
    if (const std::optional<QByteArray> bytes = readFile(path)) {
        // A file that is not JSON, or holds something else than an object, starts over.
        const QJsonDocument document = QJsonDocument::fromJson(*bytes);
        if (document.isObject())
            counters = document.object();
    }
    const qint64 current = storedCount(counters.value(eventName));
    counters.insert(eventName, current < std::numeric_limits<qint64>::max() ? current + 1 : current);

    OwnFile::writeOwnFile(path, QJsonDocument(counters).toJson(QJsonDocument::Indented));
}

QString PzFeatureTracker::compactTrackerJsonString()
{
    const QString path = setupJsonFilePath();
    if (path.isEmpty())
        return QStringLiteral("{}");

    std::lock_guard lock(m_lock);
    const std::optional<QByteArray> bytes = readFile(path);
    if (!bytes)
        return QStringLiteral("{}");
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    if (document.isNull())
        return QStringLiteral("{}");
    return QString::fromUtf8(document.toJson(QJsonDocument::Compact));
}

QString PzFeatureTracker::currentTrackerJsonString()
{
    const QString path = setupJsonFilePath();
    if (path.isEmpty())
        return QStringLiteral("{}");

    std::lock_guard lock(m_lock);
    const std::optional<QByteArray> bytes = readFile(path);
    if (!bytes)
        return QStringLiteral("{}");
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(*bytes);
    if (decoder.hasError())
        return QStringLiteral("{}");
    return text;
}

QString PzFeatureTracker::getOrCreateUID()
{
    const std::optional<QString> uuid = m_usageIds.platformUUID();
    if (!uuid)
        return unknownUid;
    return QString(*uuid).remove(QLatin1Char('-')).toLower();
}

void PzFeatureTracker::sendActionRequest()
{
    const QString uid = getOrCreateUID();
    const QString counters = compactTrackerJsonString();
    const QUrl url = ReportUrls::actionRequestUrl(m_defaults, uid, counters);
    if (!url.isValid())
        return;

    // The completion may come after this call has given up waiting, so it owns its semaphore.
    auto answered = std::make_shared<QSemaphore>();
    m_http.get(url, reportTimeoutMs, [answered](const HttpReply&) { answered->release(); });
    answered->tryAcquire(1, reportWaitMs);
}

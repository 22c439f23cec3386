#include "RightView/Brower/Tool/MicrosoftEdgeManager.h"

#include <QHash>
#include <mutex>

MicrosoftEdgeManager* MicrosoftEdgeManager::sharedManagerForChannel(qint64 channel)
{
    // Two first requests at once must not insert into the map together.
    static std::mutex lock;
    static QHash<qint64, MicrosoftEdgeManager*> managers;
    std::lock_guard guard(lock);
    MicrosoftEdgeManager*& manager = managers[channel];
    if (!manager)
        manager = new MicrosoftEdgeManager(channel);
    return manager;
}

QString MicrosoftEdgeManager::folderName() const
{
    switch (m_channel) {
    case 1:
        return QStringLiteral("Microsoft Edge Beta");
    case 2:
        return QStringLiteral("Microsoft Edge Dev");
    case 3:
        return QStringLiteral("Microsoft Edge Canary");
    default:
        return QStringLiteral("Microsoft Edge");
    }
}

QString MicrosoftEdgeManager::getBrowserDefaultPath() const
{
    return getUserHomeDirectory() + QStringLiteral("/Library/Application Support/") + folderName()
           + QStringLiteral("/Default");
}

QString MicrosoftEdgeManager::getCachePath() const
{
    return getUserHomeDirectory() + QStringLiteral("/Library/Caches/") + folderName() + QStringLiteral("/Default/Cache");
}

#include "RightView/Brower/Tool/MicrosoftEdgeManager.h"

#include <map>
#include <memory>
#include <mutex>

MicrosoftEdgeManager* MicrosoftEdgeManager::sharedManagerForChannel(qint64 channel)
{
    // Two first requests at once must not insert into the map together. The map owns its
    // instances: they go with it when the program ends.
    static std::mutex lock;
    static std::map<qint64, std::unique_ptr<MicrosoftEdgeManager>> managers;
    std::lock_guard guard(lock);
    std::unique_ptr<MicrosoftEdgeManager>& manager = managers[channel];
    if (!manager)
        manager.reset(new MicrosoftEdgeManager(channel));
    return manager.get();
}

QString MicrosoftEdgeManager::folderNameOfChannel(qint64 channel)
{
    switch (channel) {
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

/*
 * Builds the default profile and cache paths of one Edge channel; only the folder name differs
 * between channels.
 */
#include "RightView/Brower/Tool/MicrosoftEdgeManager.h"

QString MicrosoftEdgeManager::folderNameOfChannel(qint64 channel)
{
    switch (channel) {
    case 1:
        return QStringLiteral("Microsoft Edge Beta");
    case 2:
        return QStringLiteral("Microsoft Edge Dev");
    case 3:
        return QStringLiteral("Microsoft Edge Canary");
    // Takes 0 and any unlisted number, such as the -1 that BrowserTable::edgeChannel gives for
    // other keys.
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

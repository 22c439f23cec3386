/*
 * Builds QQ Browser's default profile path and its cache path, the latter ending in a slash.
 */
#include "RightView/Brower/Tool/QQBrowserManager.h"

QString QQBrowserManager::getBrowserDefaultPath() const
{
    return getUserHomeDirectory() + QStringLiteral("/Library/Application Support/QQBrowser2/Default");
}

QString QQBrowserManager::getCachePath() const { return getUserHomeDirectory() + QStringLiteral("/Library/Caches/QQBrowser2/"); }

/*
 * Builds the paths of Chromium's default profile and its cache under the user's home folder.
 */
#include "RightView/Brower/Tool/ChromiumManager.h"

QString ChromiumManager::getBrowserDefaultPath() const
{
    return getUserHomeDirectory() + QStringLiteral("/Library/Application Support/Chromium/Default");
}

QString ChromiumManager::getCachePath() const
{
    return getUserHomeDirectory() + QStringLiteral("/Library/Caches/Chromium/Default/Cache");
}

#include "RightView/Brower/Tool/QQBrowserManager.h"

QQBrowserManager* QQBrowserManager::sharedManager()
{
    static QQBrowserManager* const instance = new QQBrowserManager;
    return instance;
}

QString QQBrowserManager::getBrowserDefaultPath() const
{
    return getUserHomeDirectory() + QStringLiteral("/Library/Application Support/QQBrowser2/Default");
}

QString QQBrowserManager::getCachePath() const { return getUserHomeDirectory() + QStringLiteral("/Library/Caches/QQBrowser2/"); }

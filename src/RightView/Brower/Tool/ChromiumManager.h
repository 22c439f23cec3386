#pragma once

#include "RightView/Brower/Tool/BaseBrowerManager.h"

// Where Chromium keeps the data of its default profile.
class ChromiumManager : public BaseBrowerManager
{
public:
    static ChromiumManager* sharedManager();

    QString getBrowserDefaultPath() const override;
    QString getBrowserDefaultTypeString() const override { return QStringLiteral("Chromium"); }
    QString getBundleIdentifier() const override { return QStringLiteral("org.chromium.Chromium"); }
    QString getHistoryDBPath() const override { return getBrowserDefaultPath() + QStringLiteral("/History"); }
    QString getCookiesDBPath() const override { return getBrowserDefaultPath() + QStringLiteral("/Cookies"); }
    QString getPasswordDBPath() const override { return getBrowserDefaultPath() + QStringLiteral("/Login Data"); }
    QString getCachePath() const override;
    QString getLocalStoragePath() const override { return getBrowserDefaultPath() + QStringLiteral("/Local Storage"); }
    QString getSessionPath() const override { return getBrowserDefaultPath(); }

private:
    ChromiumManager() = default;
};

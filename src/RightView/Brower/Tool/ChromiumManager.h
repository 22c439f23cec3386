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
    QString getCachePath() const override;

private:
    ChromiumManager() = default;
};

#pragma once

#include "RightView/Brower/Tool/BaseBrowerManager.h"

// Where Chromium keeps the data of its default profile.
class ChromiumManager : public BaseBrowerManager
{
public:
    QString getBrowserDefaultPath() const override;
    QString getBrowserDefaultTypeString() const override { return QStringLiteral("Chromium"); }
    QString getBundleIdentifier() const override { return QStringLiteral("org.chromium.Chromium"); }
    QString getCachePath() const override;
};

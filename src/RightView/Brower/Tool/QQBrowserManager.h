#pragma once

#include "RightView/Brower/Tool/BaseBrowerManager.h"

// Where QQ Browser keeps the data of its default profile. Its saved passwords are in the profile's
// "Login Data", as the browser page reads them.
class QQBrowserManager : public BaseBrowerManager
{
public:
    QString getBrowserDefaultPath() const override;
    QString getBrowserDefaultTypeString() const override { return QStringLiteral("QQ Browser"); }
    QString getBundleIdentifier() const override { return QStringLiteral("com.tencent.QQBrowser2"); }
    QString getCachePath() const override;
};

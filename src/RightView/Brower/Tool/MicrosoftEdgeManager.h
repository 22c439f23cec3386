#pragma once

#include "RightView/Brower/Tool/BaseBrowerManager.h"

#include <QtGlobal>

// Where a channel of Microsoft Edge keeps the data of its default profile. Channels: 0 stable,
// 1 Beta, 2 Dev, 3 Canary; any other number is the stable channel's folder.
class MicrosoftEdgeManager : public BaseBrowerManager
{
public:
    explicit MicrosoftEdgeManager(qint64 channel) : m_channel(channel) {}

    qint64 channel() const { return m_channel; }
    // "Microsoft Edge Beta", "Microsoft Edge Dev", "Microsoft Edge Canary", else "Microsoft Edge".
    static QString folderNameOfChannel(qint64 channel);
    QString folderName() const { return folderNameOfChannel(m_channel); }

    QString getBrowserDefaultPath() const override;
    QString getBrowserDefaultTypeString() const override { return folderName(); }
    QString getBundleIdentifier() const override { return QStringLiteral("com.microsoft.edgemac"); }
    QString getCachePath() const override;

private:
    qint64 m_channel;
};

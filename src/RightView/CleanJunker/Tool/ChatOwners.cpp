/*
 * Keeps one fixed list of bundle identifiers, built on the first call and handed out by reference
 * afterwards. The membership test compares whole strings, so a prefix or another letter case does
 * not match.
 */
#include "RightView/CleanJunker/Tool/ChatOwners.h"

namespace ChatOwners {

const QStringList& identifiers()
{
    static const QStringList owners = {
        QStringLiteral("com.tencent.qq"),
        QStringLiteral("com.tencent.xinWeChat"),
        QStringLiteral("com.alibaba.dingtalk"),
        QStringLiteral("com.alibaba.DingTalkMac"),
        QStringLiteral("com.tinyspeck.slackmacgap"),
        QStringLiteral("net.whatsapp.WhatsApp"),
        QStringLiteral("com.larkspace.desktop.feishu"),
        QStringLiteral("com.telegram.desktop"),
    };
    return owners;
}

bool contains(const QString& owner) { return identifiers().contains(owner); }

} // namespace ChatOwners

/*
 * Turns raw figures and errno values into the strings the process manager shows. The functions
 * keep no state, and only quitFailedLine() builds on another, shownName().
 */
#include "RightView/QuitApps/Tool/TaskTexts.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace TaskTexts {

QString shownName(const QString& name)
{
    QString shown = name;
    shown.remove(QStringLiteral(".app"));
    return shown;
}

QString sizeText(float mebibytes)
{
    // The unit is chosen before rounding: 1536 gives "1.5 GB", while 1023.7 stays below the limit
    // and prints as "1024 MB".
    if (mebibytes >= 1024)
        return QString::asprintf("%.1f GB", double(mebibytes) / 1024.0);
    return QString::asprintf("%.0f MB", double(mebibytes));
}

std::optional<QString> percentText(double fraction)
{
    // Tested before the clamp, which would turn an infinity into a believable 0 or 100 %.
    if (!std::isfinite(fraction))
        return std::nullopt;
    return QString::asprintf("%.1f%%", std::clamp(fraction, 0.0, 1.0) * 100.0);
}

// Exactly half is not high yet: 0.5 gives 50, and the comparison is strict.
bool isHighLoad(double fraction) { return std::clamp(fraction, 0.0, 1.0) * 100.0 > 50.0; }

QString temperatureText(std::optional<int> degrees)
{
    return degrees ? QString::asprintf("%d°", *degrees) : QStringLiteral("--");
}

QString quitFailedMessage() { return QStringLiteral("以下应用未能强制退出："); }

QString quitFailedLine(const QString& name, int error)
{
    // Both permission errors share one short reason; any other error carries the system's own
    // text, decoded from the local 8-bit encoding.
    const QString why = error == EPERM || error == EACCES ? QStringLiteral("没有权限")
                                                          : QStringLiteral("无法结束进程（%1）").arg(QString::fromLocal8Bit(std::strerror(error)));
    return shownName(name) + QStringLiteral("：") + why;
}

} // namespace TaskTexts

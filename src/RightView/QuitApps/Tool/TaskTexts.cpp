#include "RightView/QuitApps/Tool/TaskTexts.h"

#include <algorithm>
#include <cmath>

namespace TaskTexts {

QString shownName(const QString& name)
{
    QString shown = name;
    shown.remove(QStringLiteral(".app"));
    return shown;
}

QString sizeText(float mebibytes)
{
    if (mebibytes >= 1024)
        return QString::asprintf("%.1f GB", double(mebibytes) / 1024.0);
    return QString::asprintf("%.0f MB", double(mebibytes));
}

std::optional<QString> percentText(double fraction)
{
    if (!std::isfinite(fraction))
        return std::nullopt;
    return QString::asprintf("%.1f%%", std::clamp(fraction, 0.0, 1.0) * 100.0);
}

bool isHighLoad(double fraction) { return std::clamp(fraction, 0.0, 1.0) * 100.0 > 50.0; }

QString temperatureText(int degrees) { return QString::asprintf("%d°", degrees); }

} // namespace TaskTexts

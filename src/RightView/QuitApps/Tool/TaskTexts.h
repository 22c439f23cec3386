#pragma once

#include <QString>
#include <optional>

// The texts of the process manager: a row's name and size, the load figures.
namespace TaskTexts {

// The name with every ".app" taken out.
QString shownName(const QString& name);
// "%.1f GB" of MiB / 1024 from 1024 MiB on, else "%.0f MB".
QString sizeText(float mebibytes);
// A load as "%.1f%%" of its percentage, clamped to 0..100; nothing for a figure that is not one.
std::optional<QString> percentText(double fraction);
// Whether a load shows red (above 50 %) rather than green.
bool isHighLoad(double fraction);
// The disk temperature, "%d°".
QString temperatureText(int degrees);

} // namespace TaskTexts

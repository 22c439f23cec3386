#pragma once

#include <QString>
#include <optional>

// The texts of the process manager: a row's name and size, the load figures, a failed force quit.
namespace TaskTexts {

// The name with every ".app" taken out.
QString shownName(const QString& name);
// "%.1f GB" of MiB / 1024 from 1024 MiB on, else "%.0f MB".
QString sizeText(float mebibytes);
// A load as "%.1f%%" of its percentage, clamped to 0..100; nothing for a figure that is not one.
std::optional<QString> percentText(double fraction);
// Whether a load shows red (above 50 %) rather than green.
bool isHighLoad(double fraction);
// The disk temperature, "%d°"; "--" when the disk has none to tell.
QString temperatureText(std::optional<int> degrees);
// The alert after a force quit that did not reach every application: its message, and one line per
// application with why ("Lumen：没有权限").
QString quitFailedMessage();
QString quitFailedLine(const QString& name, int error);

} // namespace TaskTexts

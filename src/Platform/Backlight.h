#pragma once

#include <QList>
#include <QString>

// The displays' backlights in the kernel's folder (/sys/class/backlight/<name>/: "brightness"
// and "max_brightness"). Used by the application's "brightness" program.
namespace Backlight {

struct Display {
    QString name;
    long brightness = 0;
    long maxBrightness = 0;
};

// Every backlight that reads, by name.
QList<Display> displays(const QString& folder = QStringLiteral("/sys/class/backlight"));

// "display 0: brightness 0.750000" per backlight, one a line, the share of its maximum in the C
// locale; nothing without a backlight.
QString listing(const QList<Display>& displays);

// Sets every backlight to the share (0 to 1) of its maximum: through its "brightness" file where
// the user may write it, else through the login manager's session call (which needs no
// administrator rights). Answers whether every backlight took it; false without a backlight.
bool setAll(double share, const QString& folder = QStringLiteral("/sys/class/backlight"));

} // namespace Backlight

/*
 * Cuts the listing at its first label, strips labels and blanks, and reads the number left at the
 * front.
 */
#include "Tab/Monitor/BrightnessListing.h"

#include <QRegularExpression>

std::optional<double> brightnessFromListing(const QString& output)
{
    const qsizetype first = output.indexOf(QLatin1String("brightness"));
    if (first < 0)
        return std::nullopt;
    QString rest = output.mid(first);
    rest.remove(QLatin1String("brightness"));
    rest.remove(QLatin1Char(' '));
    rest.remove(QLatin1Char('\n'));
    // "brightness 0.50", then "display 1: brightness 0.75", is now "0.50display1:0.75"; the match
    // stops at the "d" and gives 0.5.
    static const QRegularExpression leadingNumber(QStringLiteral("^[+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?"));
    const QRegularExpressionMatch match = leadingNumber.match(rest);
    if (!match.hasMatch())
        return 0.0;
    return match.captured(0).toDouble();
}

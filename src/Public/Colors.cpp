/*
 * Builds opaque or translucent colours, scaling 0 to 255 channels to Qt's 0 to 1.
 */
#include "Public/Colors.h"

QColor getColor(double red, double green, double blue, double alpha)
{
    return QColor::fromRgbF(float(red / 255.0), float(green / 255.0), float(blue / 255.0), float(alpha));
}

QColor getListSelectionColor() { return getColor(226, 228, 235, 1.0); }

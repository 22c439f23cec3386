#pragma once

#include <QColor>

// A colour from red, green and blue in 0 to 255 and an alpha in 0 to 1: the one way the program
// names its colours.
QColor getColor(double red, double green, double blue, double alpha);

// The highlight colour of the shared list views: (226, 228, 235), opaque.
QColor getListSelectionColor();

#pragma once

#include <QColor>
#include <QString>

// A colour from red, green and blue in 0 to 255 and an alpha in 0 to 1: the one way the program
// names its colours.
QColor getColor(double red, double green, double blue, double alpha);

// The highlight colour of the shared list views: (226, 228, 235), opaque.
QColor getListSelectionColor();

// The program's localised text for key from its default string table; "" for a null key and for a
// key the table does not hold.
QString getLocalizedString(const QString& key);

#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

// The image named name among the application's images (":/images/<name>.png"); a null pixmap when
// there is none.
QPixmap imageNamed(const QString& name);

// A template image drawn in one colour: every pixel takes the colour, keeping its own opacity, the
// way the platform tints monochrome icons for the current appearance.
QPixmap tintedTemplateImage(const QPixmap& image, const QColor& color);

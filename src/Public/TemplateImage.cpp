/*
 * Loads images by name from the application's resources and recolours monochrome ones through
 * their alpha channel.
 */
#include "Public/TemplateImage.h"

#include <QPainter>

QPixmap imageNamed(const QString& name)
{
    if (name.isEmpty())
        return QPixmap();
    return QPixmap(QStringLiteral(":/images/") + name + QStringLiteral(".png"));
}

QPixmap tintedTemplateImage(const QPixmap& image, const QColor& color)
{
    if (image.isNull())
        return image;
    QPixmap tinted(image.size());
    tinted.setDevicePixelRatio(image.devicePixelRatio());
    tinted.fill(Qt::transparent);
    QPainter painter(&tinted);
    painter.drawPixmap(0, 0, image);
    // SourceIn replaces the colour but scales it by the alpha already drawn, so transparent pixels
    // stay transparent and soft edges survive.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRect(QPoint(0, 0), image.size()), color);
    painter.end();
    return tinted;
}

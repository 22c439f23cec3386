/*
 * Builds HTML for a text with one highlighted part, and resizes images to fixed square sizes. For
 * the text, colours and fonts are first turned into CSS, which is escaped as an attribute while
 * the text pieces are escaped as content, and the parts are then joined in one substitution. Both
 * image functions share one helper that changes the caller's image and returns a separate copy.
 */
#include "Public/CommUtiGraphics.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QSize>

namespace {

QString cssColor(const QColor& color)
{
    // HexRgb carries no alpha, so the short form is used only for opaque colours; others get an
    // rgba() with the alpha as a fraction from 0 to 1.
    if (color.alpha() == 255)
        return color.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(QString::number(color.alphaF(), 'f', 3));
}

// The CSS of a font's face (family, weight, slant) at the given size in points; a size of 0 or
// less keeps the font's own size.
QString cssFont(const QFont& font, double pointSize)
{
    QString family = font.family();
    // Backslashes are doubled before quotes are escaped. In the other order the backslash added
    // before a quote would itself be doubled, and the quote would end the family name early.
    family.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
    // One arg() call: a family name holding "%2" must not be substituted again.
    QString css = QStringLiteral("font-family:'%1'; font-weight:%2; font-style:%3;")
                      .arg(family, QString::number(int(font.weight())),
                           font.italic() ? QStringLiteral("italic") : QStringLiteral("normal"));
    // The size is taken from the argument, then the font's points, then its pixels. Qt reports -1
    // points for a font sized in pixels, which leads to the px branch.
    if (pointSize <= 0)
        pointSize = font.pointSizeF();
    if (pointSize > 0)
        css += QStringLiteral(" font-size:%1pt;").arg(QString::number(pointSize, 'g', 6));
    else if (font.pixelSize() > 0)
        css += QStringLiteral(" font-size:%1px;").arg(font.pixelSize());
    return css;
}

// An element's style attribute value: the CSS itself is escaped for the double-quoted attribute.
QString styleAttribute(const QString& css) { return css.toHtmlEscaped(); }

QImage resizedImage(QImage& image, bool flipFlag, int side)
{
    if (image.isNull())
        return image;
    const qreal ratio = image.devicePixelRatio();
    // side is in points, so an image with a device pixel ratio of 2 and a side of 120 becomes 240
    // pixels square. Images that are not square are stretched.
    const int pixels = qRound(side * ratio);
    QImage result = image.scaled(QSize(pixels, pixels), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (flipFlag)
        result = result.mirrored(false, true);
    // The ratio is set on the result so that its 240 pixels are still drawn as 120 points.
    result.setDevicePixelRatio(ratio);
    image = result;
    return image.copy();
}

} // namespace

QString CommUtiGraphics::setStringFontWithMainStr(const QString& text, const QColor& mainColor, const QString& changeStr,
                                          const QColor& changeColor, const QFont& font, const QFont& normalFont,
                                          float fontFloat)
{
    const QString mainCss =
        QStringLiteral("white-space:pre-wrap; color:%1; ").arg(cssColor(mainColor)) + cssFont(normalFont, 0);
    // An empty changeStr would be found at position 0, so it is treated as not found and the plain
    // form is used.
    const qsizetype at = changeStr.isEmpty() ? -1 : text.indexOf(changeStr);
    if (at < 0)
        return QStringLiteral("<div style=\"%1\">%2</div>").arg(styleAttribute(mainCss), text.toHtmlEscaped());

    const QString partCss = QStringLiteral("color:%1; ").arg(cssColor(changeColor)) + cssFont(font, double(fontFloat));
    // The text is cut by raw positions and each piece is escaped afterwards, since escaping first
    // would shift them. For "Found 12 files" and "12", at is 6 and the rest starts at 8. The
    // single arg() call keeps a "%1" inside the text from being replaced.
    return QStringLiteral("<div align=\"center\" style=\"%1\">%2<span style=\"%3\">%4</span>%5</div>")
        .arg(styleAttribute(mainCss), text.left(at).toHtmlEscaped(), styleAttribute(partCss),
             changeStr.toHtmlEscaped(), text.mid(at + changeStr.size()).toHtmlEscaped());
}

QImage CommUtiGraphics::get120X120BigImage(QImage& image, bool flipFlag, float /*amountReflected*/)
{
    return resizedImage(image, flipFlag, 120);
}

QImage CommUtiGraphics::get200X200BigImage(QImage& image, bool flipFlag, float /*amountReflected*/)
{
    return resizedImage(image, flipFlag, 200);
}

#pragma once

#include <QString>

class QColor;
class QFont;
class QImage;

// The drawing half of the shared utilities: a highlighted text and image resizing. They need Qt's
// text and image types, so they live in the UI library. Main thread only.
class CommUtiGraphics
{
public:
    CommUtiGraphics() = delete;

    // Rich text (for a QLabel) showing text in mainColor and normalFont, with the first occurrence
    // of changeStr in changeColor, in font's face at fontFloat points. Both parts are HTML-escaped
    // and white space is kept as it is. A rich-text paragraph has a single alignment, so the
    // paragraph holding the highlighted part is centred. Without changeStr in text, the whole text
    // is shown plainly. Main thread only.
    static QString setStringFontWithMainStr(const QString& text, const QColor& mainColor, const QString& changeStr,
                                            const QColor& changeColor, const QFont& font, const QFont& normalFont,
                                            float fontFloat);

    // Resizes the image itself to 120 × 120 points (200 × 200 for the second), upside down when
    // flipFlag is set, and answers a copy of it. amountReflected is not used.
    static QImage get120X120BigImage(QImage& image, bool flipFlag, float amountReflected);
    static QImage get200X200BigImage(QImage& image, bool flipFlag, float amountReflected);
};

/*
 * Checks the rich text that sets one part of a sentence off in its own font and colour, and the
 * scaling and flipping of images. The rich text is loaded into a QTextDocument and judged by the
 * characters and formats that come out, not by its markup, so the markup may change as long as the
 * result looks the same.
 */
#include "Public/CommUtiGraphics.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

// The character format a label would show at a position of the rich text.
QTextCharFormat formatAt(QTextDocument& document, int position)
{
    // charFormat() describes the character before the cursor. Moving the cursor to position + 1
    // therefore yields the format of the character at position itself.
    QTextCursor cursor(&document);
    cursor.setPosition(position);
    cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
    return cursor.charFormat();
}

} // namespace

TEST(CommUtiGraphics, HighlightedTextShowsThePartInItsColourAndSize)
{
    const QString size = QStringLiteral("1.50 MB");
    // The tail holds what could go wrong on the way to HTML: tags, an entity and a double space,
    // plus a "%2" that QString::arg would take for a place marker.
    const QString text = QStringLiteral("已经从您的Mac中清理") + size + QStringLiteral("垃圾文件 <b>&amp;</b>  %2");
    QFont normal(QStringLiteral("Helvetica"), 13);
    // The face has 9 points, but the separate size argument 16.0f wins: the part is expected in
    // Courier bold at 16 points.
    QFont face(QStringLiteral("Courier"), 9);
    face.setBold(true);
    const QString html = CommUtiGraphics::setStringFontWithMainStr(text, QColor(68, 68, 68), size, QColor(108, 200, 121), face,
                                                           normal, 16.0f);
    QTextDocument document;
    document.setHtml(html);
    // What the user reads is the text itself, markup characters and double spaces included.
    EXPECT_EQ(document.toPlainText(), text);
    EXPECT_EQ(document.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);

    const int at = int(text.indexOf(size));
    const QTextCharFormat part = formatAt(document, at + 2);
    EXPECT_EQ(part.foreground().color(), QColor(108, 200, 121));
    EXPECT_EQ(part.fontFamilies().toStringList().value(0), QStringLiteral("Courier"));
    EXPECT_EQ(part.fontPointSize(), 16.0);
    EXPECT_EQ(part.fontWeight(), QFont::Bold);

    // One position before the part and one just past it, so the highlight must end where the part
    // ends and the normal font must resume.
    for (int position : {0, at + int(size.size()) + 1}) {
        const QTextCharFormat rest = formatAt(document, position);
        EXPECT_EQ(rest.foreground().color(), QColor(68, 68, 68)) << position;
        EXPECT_EQ(rest.fontFamilies().toStringList().value(0), QStringLiteral("Helvetica")) << position;
        EXPECT_EQ(rest.fontPointSize(), 13.0) << position;
    }
}

TEST(CommUtiGraphics, TextWithoutThePartIsShownPlainly)
{
    // The part "1.00 KB" does not occur in this text. It must still appear whole, tags as plain
    // characters, with nothing coloured green.
    const QString text = QStringLiteral("<i>no size</i>");
    QTextDocument document;
    document.setHtml(CommUtiGraphics::setStringFontWithMainStr(text, QColor(Qt::black), QStringLiteral("1.00 KB"),
                                                       QColor(Qt::green), QFont(), QFont(), 20.0f));
    EXPECT_EQ(document.toPlainText(), text);
    EXPECT_NE(formatAt(document, 2).foreground().color(), QColor(Qt::green));
}

TEST(CommUtiGraphics, ImagesAreResizedInPlaceAndFlipped)
{
    QImage source(10, 20, QImage::Format_ARGB32);
    source.fill(Qt::white);
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 5; ++y)
            source.setPixelColor(x, y, Qt::red); // a red band along the top

    // The band covers 5 of 20 rows, a quarter of the height, so it fills 30 rows at 120 and 50 at
    // 200. The sampled edge rows lie well clear of its blurred border.
    QImage image = source;
    const QImage copy = CommUtiGraphics::get120X120BigImage(image, true, 0.5f);
    EXPECT_EQ(image.size(), QSize(120, 120));
    EXPECT_EQ(copy, image);
    EXPECT_EQ(image.pixelColor(60, 119), QColor(Qt::red)); // the band is now at the bottom
    EXPECT_EQ(image.pixelColor(60, 0), QColor(Qt::white));

    // Without the flip the band stays on top, and the argument itself is resized even though the
    // returned copy is ignored.
    QImage unflipped = source;
    CommUtiGraphics::get200X200BigImage(unflipped, false, 0);
    EXPECT_EQ(unflipped.size(), QSize(200, 200));
    EXPECT_EQ(unflipped.pixelColor(100, 0), QColor(Qt::red));
}

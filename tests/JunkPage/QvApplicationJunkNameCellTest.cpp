#include "RightView/CleanJunker/QvApplicationJunkNameCell.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct LayoutCase {
    QRectF cell;
    bool secondLine;
    QRectF icon;
    QRectF title;
    QRectF second; // empty when there is no second line
};

// The darkest grey value among the pixels of rows [top, bottom), 255 when there is no ink.
int darkest(const QImage& image, int top, int bottom, int left = 0)
{
    int value = 255;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < image.width(); ++x)
            value = std::min(value, qGray(image.pixel(x, y)));
    return value;
}

QImage paintRow(const QString& title, const QString& secondLine)
{
    QStandardItemModel model(1, 1);
    QPixmap icon(40, 40);
    icon.fill(Qt::red);
    model.setData(model.index(0, 0), title, Qt::DisplayRole);
    model.setData(model.index(0, 0), icon, Qt::DecorationRole);
    model.setData(model.index(0, 0), secondLine, LagImageATextCell::SubtitleRole);

    QImage image(300, 50, QImage::Format_RGB32);
    image.fill(Qt::white);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 300, 50);
    option.state = QStyle::State_Enabled;
    option.palette = QApplication::palette();
    option.font = QApplication::font();
    QPainter painter(&image);
    QvApplicationJunkNameCell().paint(&painter, option, model.index(0, 0));
    painter.end();
    return image;
}

} // namespace

TEST(QvApplicationJunkNameCell, PlacesIconTitleAndSecondLine)
{
    const LayoutCase cases[] = {
        // Without a second line the 18-point title line is centred.
        {QRectF(10, 20, 200, 50), false, QRectF(18, 32, 26, 26), QRectF(54, 36, 144, 18), QRectF()},
        {QRectF(0, 0, 300, 40), false, QRectF(8, 7, 26, 26), QRectF(44, 11, 244, 18), QRectF()},
        // With one, the title is 8 and the second line 28 below the top.
        {QRectF(10, 20, 200, 50), true, QRectF(18, 32, 26, 26), QRectF(54, 28, 144, 18), QRectF(54, 48, 144, 15)},
        // Narrower than 56: the text column is 0 wide, never negative.
        {QRectF(5, 0, 40, 48), true, QRectF(13, 11, 26, 26), QRectF(49, 8, 0, 18), QRectF(49, 28, 0, 15)},
        {QRectF(0, 0, 56, 48), false, QRectF(8, 11, 26, 26), QRectF(44, 15, 0, 18), QRectF()},
        {QRectF(0, 0, 57, 48), true, QRectF(8, 11, 26, 26), QRectF(44, 8, 1, 18), QRectF(44, 28, 1, 15)},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cell.width() << "x" << c.cell.height() << " second line " << c.secondLine);
        const LagImageATextCell::Layout layout = QvApplicationJunkNameCell::layoutFor(c.cell, c.secondLine);
        EXPECT_EQ(layout.icon, c.icon);
        EXPECT_EQ(layout.title, c.title);
        EXPECT_EQ(layout.subtitle, c.second);
    }
}

TEST(QvApplicationJunkNameCell, DrawsTheIconTitleAndAGreySecondLine)
{
    const QImage two = paintRow(QStringLiteral("Safari.app"), QStringLiteral("/Users/demo/Library/Caches/com.example.safari"));
    // The icon fills its 26 × 26 square at (8, 12).
    EXPECT_EQ(two.pixel(9, 13), qRgb(255, 0, 0));
    EXPECT_EQ(two.pixel(33, 37), qRgb(255, 0, 0));
    EXPECT_EQ(two.pixel(35, 25), qRgb(255, 255, 255));
    // Title ink from row 8, second-line ink from row 28, in a lighter colour; none outside them.
    const int titleInk = darkest(two, 8, 26, 44);
    const int secondInk = darkest(two, 30, 43, 44);
    EXPECT_LT(titleInk, 100);
    EXPECT_LT(secondInk, 220);
    EXPECT_GT(secondInk, titleInk + 40);
    EXPECT_EQ(darkest(two, 0, 8, 44), 255);
    EXPECT_EQ(darkest(two, 44, 50, 44), 255);

    // Without a second line only the centred title is drawn.
    const QImage one = paintRow(QStringLiteral("Safari.app"), QString());
    EXPECT_LT(darkest(one, 16, 34, 44), 100);
    EXPECT_EQ(darkest(one, 0, 14, 44), 255);
    EXPECT_EQ(darkest(one, 36, 50, 44), 255);
}

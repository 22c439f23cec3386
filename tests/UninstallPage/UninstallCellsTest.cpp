// The geometry of the uninstaller's and the startup page's list cells, in a flipped table.
#include "Public/ImageTextCell.h"
#include "Public/StartItemImageAndTextCell.h"
#include "Public/UninstallCell.h"

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <gtest/gtest.h>

TEST(UninstallCellsTest, IconsAndTextsSitWhereTheCellsPutThem)
{
    // The frame starts away from zero, so a cell that forgets to add the origin fails. It spans x
    // 10 to 310 and y 100 to 144.
    const QRectF frame(10, 100, 300, 44);
    struct Case {
        const char* what;
        QRectF actual;
        QRectF expected;
    };
    // Icons in the uninstall cell start 3 from the left and are centred: 100 + (44 - 24) / 2 =
    // 110. The second line starts 2 below the middle and is not rounded, so a height of 45 gives
    // 24.5. Title and editing rectangles run to the right edge: 35 + 65 = 100 and 37 + 273 = 310.
    const Case cases[] = {
        {"uninstall cell icon", UninstallCell::imageRect(frame), QRectF(13, 110, 24, 24)},
        {"startup cell icon", StartItemImageAndTextCell::imageRect(frame), QRectF(22, 111, 22, 22)},
        {"startup cell name", StartItemImageAndTextCell::primaryTextRect(frame), QRectF(65, 103, 200, 18)},
        {"startup cell path", StartItemImageAndTextCell::secondaryTextRect(frame), QRectF(65, 123, 250, 14)},
        {"name over a second line", ImageTextCell::primaryTextRect(frame, true), QRectF(52, 110, 300, 20)},
        {"name alone", ImageTextCell::primaryTextRect(frame, false), QRectF(52, 119, 300, 20)},
        {"second line", ImageTextCell::secondaryTextRect(frame), QRectF(52, 124, 200, 20)},
        {"second line, odd height", ImageTextCell::secondaryTextRect(QRectF(0, 0, 100, 45)), QRectF(43, 24.5, 200, 20)},
        {"application icon", ImageTextCell::iconRect(frame), QRectF(15, 104, 32, 32)},
        {"image frame", UninstallCell::imageFrameForCellFrame(frame, QSizeF(16, 16)), QRectF(13, 114, 16, 16)},
        {"image frame without an image", UninstallCell::imageFrameForCellFrame(frame, QSizeF()), QRectF()},
        {"title beside an icon", UninstallCell::titleRectForBounds(QRectF(0, 0, 100, 44), true, 14),
         QRectF(35, 14.5, 65, 14)},
        {"title without an icon", UninstallCell::titleRectForBounds(QRectF(0, 0, 100, 44), false, 14),
         QRectF(8, 14.5, 92, 14)},
        {"editing beside an image", UninstallCell::editingFrame(frame, QSizeF(24, 24)), QRectF(37, 100, 273, 44)},
        {"editing without an image", UninstallCell::editingFrame(frame, QSizeF()), QRectF(13, 100, 297, 44)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.what;

    // The width grows by the 3 margin and the image: 80 + 3 = 83, and 80 + 24 + 3 = 107. The
    // height stays 17 even beside an image 24 high.
    EXPECT_EQ(UninstallCell::cellSize(QSizeF(80, 17), QSizeF()), QSizeF(83, 17));
    EXPECT_EQ(UninstallCell::cellSize(QSizeF(80, 17), QSizeF(24, 24)), QSizeF(107, 17));
    EXPECT_FALSE(StartItemImageAndTextCell::drawsPrimaryText(""));
    // The path needs a name above it: with either text empty, it is not drawn.
    EXPECT_FALSE(StartItemImageAndTextCell::drawsSecondaryText("", "/Library/LaunchAgents/x.plist"));
    EXPECT_TRUE(StartItemImageAndTextCell::drawsSecondaryText("x", "/Library/LaunchAgents/x.plist"));
    EXPECT_FALSE(StartItemImageAndTextCell::drawsSecondaryText("x", ""));
}

TEST(UninstallCellsTest, TheApplicationCellDrawsItsNameLowerWithoutASecondLine)
{
    // Draws one row with and without the second line and finds the first dark pixel row.
    auto firstInkRow = [](const QString& secondary) {
        QStandardItemModel model(1, 1);
        model.setData(model.index(0, 0), QStringLiteral("Lumen"), ImageTextCell::PrimaryTextRole);
        model.setData(model.index(0, 0), secondary, ImageTextCell::SecondaryTextRole);
        QImage image(400, 60, QImage::Format_ARGB32);
        // A new QImage holds undefined pixels, and the search for dark ones needs a known light
        // ground.
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 400, 60);
        ImageTextCell cell;
        cell.paint(&painter, option, model.index(0, 0));
        // Ends the painting before the pixels are read back.
        painter.end();
        // Goes down row by row. The limit of 200 passes over white and the faint edges of smoothed
        // glyphs.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 200)
                    return y;
        return -1;
    };
    const int withSecond = firstInkRow(QStringLiteral("com.lumenworks.notes"));
    const int alone = firstInkRow(QString());
    // Guards the subtraction: with nothing drawn, withSecond would be -1, and a lone name at row 8
    // would still give 9.
    ASSERT_GE(withSecond, 0);
    // The same word in the same font has its ink at the same depth in its rectangle, so the
    // difference is that of the rectangles: 119 - 110 in the table above.
    EXPECT_EQ(alone - withSecond, 9);
}

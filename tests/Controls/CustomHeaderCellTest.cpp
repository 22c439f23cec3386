// The shared header's drawing: separators, the title's place and the sort triangle.
#include "Public/Colors.h"
#include "Public/CustomHeaderCell.h"
#include "Public/CustomTableView.h"

#include <QApplication>
#include <QImage>
#include <QStandardItemModel>
#include <gtest/gtest.h>

namespace {

const QColor kFill = getColor(254, 253, 255, 1);
const QColor kSeparator = getColor(209, 209, 201, 1);
const QColor kWhite = getColor(255, 255, 255, 1);

// A table whose header has a first column 100 wide and a second one of the given width.
struct HeaderFixture {
    explicit HeaderFixture(int secondWidth, QStringList titles = {QString(), QString()})
    {
        auto* model = new QStandardItemModel(1, 2, &view);
        model->setHorizontalHeaderLabels(titles);
        view.setModel(model);
        header()->resizeSection(0, 100);
        header()->resizeSection(1, secondWidth);
        view.resize(640, 200);
        view.show();
        QApplication::processEvents();
    }

    CustomHeaderCell* header() { return static_cast<CustomHeaderCell*>(view.horizontalHeader()); }
    QImage image() { return header()->viewport()->grab().toImage(); }

    CustomTableView view;
};

TEST(CustomHeaderCell, DrawsASeparatorOnlyForWidthsBetween45And400)
{
    const struct {
        int width;
        bool separator;
    } cases[] = {{45, false}, {46, true}, {120, true}, {399, true}, {400, false}};

    for (const auto& c : cases) {
        HeaderFixture fixture(c.width);
        const QImage image = fixture.image();
        // The second section starts at x 100; its separator stands at x 98, from y 3 to y 23.
        const QColor expected = c.separator ? kSeparator : kFill;
        EXPECT_EQ(image.pixelColor(98, 13), expected) << "width " << c.width;
        EXPECT_EQ(image.pixelColor(98, 4), expected) << "width " << c.width;
        EXPECT_EQ(image.pixelColor(98, 1), kFill) << "width " << c.width;
        EXPECT_EQ(image.pixelColor(97, 13), kFill) << "width " << c.width;
        EXPECT_EQ(CustomHeaderCell::drawsSeparator(c.width), c.separator);
    }
}

TEST(CustomHeaderCell, TitleStartsSixDownAndNarrowsAtPriorityZero)
{
    const QRectF frame(100, 0, 200, 26);
    EXPECT_EQ(CustomHeaderCell::titleRect(frame, 1), QRectF(100, 6, 200, 26));
    EXPECT_EQ(CustomHeaderCell::titleRect(frame, 0), QRectF(100, 6, 192, 26));
    EXPECT_EQ(CustomHeaderCell::titleRect(frame, 2), QRectF(100, 6, 200, 26));

    // Drawn: black title ink below y 6 and none above it.
    HeaderFixture fixture(200, {QStringLiteral("Name"), QStringLiteral("MMMM")});
    const QImage image = fixture.image();
    auto inkInRows = [&](int top, int bottom) {
        int ink = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 100; x < 160; ++x)
                ink += qGray(image.pixel(x, y)) < 160;
        return ink;
    };
    EXPECT_EQ(inkInRows(0, 6), 0);
    EXPECT_GT(inkInRows(6, 26), 0);
}

TEST(CustomHeaderCell, SortTriangleIsWhiteOnlyAtPriorityZero)
{
    HeaderFixture fixture(200);
    CustomHeaderCell* header = fixture.header();
    EXPECT_TRUE(header->isSortAscending(1));
    EXPECT_EQ(header->sortPriority(1), 1);

    // The second section spans x 100 to 300, so the triangle's left corner is at x 288. Near its
    // base an ascending triangle is wide at y 15 and a descending one at y 10.
    const QPoint lowPoint(289, 15);
    const QPoint highPoint(289, 10);
    auto at = [&](QPoint p) { return fixture.image().pixelColor(p); };

    EXPECT_EQ(at(lowPoint), kFill) << "priority 1 draws nothing";
    EXPECT_EQ(at(highPoint), kFill);

    header->setSortAscending(1, true, 0);
    EXPECT_EQ(at(lowPoint), kWhite);
    EXPECT_EQ(at(highPoint), kFill);

    header->setSortAscending(1, false, 0);
    EXPECT_EQ(at(lowPoint), kFill);
    EXPECT_EQ(at(highPoint), kWhite);

    header->setSortAscending(1, false, 3);
    EXPECT_EQ(at(highPoint), kFill);
    EXPECT_EQ(at(QPoint(89, 10)), kFill) << "the first section is untouched";

    EXPECT_EQ(CustomHeaderCell::sortIndicator(QRectF(100, 0, 200, 26), true),
              QPolygonF({QPointF(288, 16), QPointF(292, 9), QPointF(296, 16)}));
    EXPECT_EQ(CustomHeaderCell::sortIndicator(QRectF(100, 0, 200, 26), false),
              QPolygonF({QPointF(288, 10), QPointF(292, 17), QPointF(296, 10)}));
}

} // namespace

/*
 * Puts one overview row through its paces without a page. Clicks sent by the probe go to the row's
 * check box and detail button, and a recording delegate collects what comes out. The other tests
 * compare the row's geometry and drawn pixels with values worked out from the title font and the
 * image resources. Rows are built anew in each test, so nothing carries over from one to the next.
 */
#include "Controls/WidgetProbe.h"
#include "Public/OnlyImageButton.h"
#include "RightView/CleanJunker/CleanJunkerListView.h"
#include "RightView/CleanJunker/FastTypeViewDelegate.h"
#include "Public/junkView.h"

#include <QFontMetricsF>
#include <QLabel>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

// Records what the row tells the page, in order.
struct RecordingPage : FastTypeViewDelegate {
    void checkBoxButtonAction(qint32 tag) override { calls.emplace_back("checkBox", tag); }
    void detailButtonAction(qint32 tag) override { calls.emplace_back("detail", tag); }
    // Kept in order of arrival, so one comparison covers order, tag and count; a click delivered
    // twice would leave an extra entry.
    std::vector<std::pair<std::string, qint32>> calls;
};

using Calls = std::vector<std::pair<std::string, qint32>>;

// A row as the page makes it: tagged, titled, its detail button laid out.
struct Row {
    explicit Row(qint32 tag, const QString& title = QStringLiteral("系统垃圾"))
    {
        row.setTag(tag);
        row.titleLabel()->setText(title);
        // Comes after the title is set, because the button's x is worked out from the title's
        // width.
        row.setDetailButtonFrame();
    }
    CleanJunkerListView row;
};

} // namespace

TEST(CleanJunkerListView, ClicksReachThePageWithTheRowsTag)
{
    Row r(3);
    RecordingPage page;
    r.row.setDelegate(&page);

    probe::click(r.row.checkBox());
    probe::click(r.row.detailButton());
    EXPECT_EQ(page.calls, (Calls{{"checkBox", 3}, {"detail", 3}}));

    // Laying the button out again must not make one click count twice.
    page.calls.clear();
    r.row.setDetailButtonFrame();
    probe::click(r.row.detailButton());
    EXPECT_EQ(page.calls, (Calls{{"detail", 3}}));
}

TEST(CleanJunkerListView, IgnoresClicksWithoutAPageOrWhenDisabled)
{
    Row r(1);
    RecordingPage page;
    r.row.setDelegate(&page);
    // Clearing a delegate that was set is the harder case: page still lives, so a call through a
    // kept pointer would show up in its list.
    r.row.setDelegate(nullptr);
    probe::click(r.row.checkBox());
    probe::click(r.row.detailButton());
    EXPECT_TRUE(page.calls.empty());

    // During a clean the page disables both controls.
    r.row.setDelegate(&page);
    // The delegate is back in place, so an empty list can now come only from the disabled
    // controls.
    r.row.checkBox()->setEnabled(false);
    r.row.detailButton()->setEnabled(false);
    probe::click(r.row.checkBox());
    probe::click(r.row.detailButton());
    EXPECT_TRUE(page.calls.empty());
}

TEST(CleanJunkerListView, DetailButtonFollowsTheTitle)
{
    const int y = CleanJunkerListView().detailButton()->y();

    Row empty(0, QString());
    // An empty title has no width, which leaves 72 as the left edge titles start from.
    EXPECT_EQ(CleanJunkerListView::detailButtonX(QString()), 72.0);
    EXPECT_EQ(empty.row.detailButton()->pos(), QPoint(72, y));
    EXPECT_EQ(empty.row.detailButton()->size(), QPixmap(":/images/btn_detail.png").size());

    // The title font asks for "Helvetica Light" first; where it is missing the fallback face is
    // both drawn and measured, so the button lands right after the title as the user sees it.
    const QFont titleFont = empty.row.titleLabel()->font();
    ASSERT_FALSE(titleFont.families().isEmpty());
    EXPECT_EQ(titleFont.families().first(), QStringLiteral("Helvetica Light"));
    for (const QString& title : {QStringLiteral("系统垃圾"), QStringLiteral("Xcode垃圾"), QStringLiteral("Mail")}) {
        SCOPED_TRACE(title.toStdString());
        const double width = QFontMetricsF(titleFont).horizontalAdvance(title);
        // With a width near zero the next check would also pass for a button that never moves.
        ASSERT_GT(width, 10.0);
        EXPECT_NEAR(CleanJunkerListView::detailButtonX(title), 72.0 + width, 1.0);
        Row titled(0, title);
        // The fraction is rounded up: an x of 120.3 puts the button at 121, clear of the title's
        // last pixel.
        EXPECT_EQ(titled.row.detailButton()->x(), int(std::ceil(CleanJunkerListView::detailButtonX(title))));
        EXPECT_EQ(titled.row.detailButton()->y(), y);
    }
}

TEST(CleanJunkerListView, CheckBoxShowsTheNamedImageInEveryState)
{
    CleanJunkerListView row;
    EXPECT_EQ(row.checkBoxImage(), QStringLiteral("checkbox-unsel"));
    for (const char* name : {"checkbox-checked", "checkbox-halfchecked", "checkbox-unsel-disable"}) {
        SCOPED_TRACE(name);
        row.setCheckBoxImage(QLatin1String(name));
        EXPECT_EQ(row.checkBoxImage(), QLatin1String(name));
        const QImage expected = probe::onBackground(QPixmap(QStringLiteral(":/images/%1.png").arg(QLatin1String(name))),
                                                    probe::background(row.checkBox()));
        // Qt normally greys an icon when its button is disabled; here both states must draw the
        // same pixels.
        row.checkBox()->setEnabled(true);
        EXPECT_TRUE(probe::sameImage(probe::render(row.checkBox()), expected));
        row.checkBox()->setEnabled(false);
        EXPECT_TRUE(probe::sameImage(probe::render(row.checkBox()), expected));
    }
}

TEST(CleanJunkerListView, LoadingViewCoversSizeAndCheckBoxOnlyWhenShown)
{
    CleanJunkerListView row;
    EXPECT_EQ(row.size(), QSize(644, 73));
    // The row itself is never shown, so isVisible() would be false in any case; isHidden() tells
    // whether the view was hidden on purpose.
    EXPECT_TRUE(row.loadingView()->isHidden());
    EXPECT_FALSE(row.loadingImageView()->pixmap().isNull());
    const QRect covered = row.loadingView()->geometry();
    EXPECT_TRUE(covered.contains(row.checkBox()->geometry()));
    EXPECT_TRUE(covered.contains(row.sizeLabel()->geometry()));
    // The title label is wider than its text, so its last 80 pixels may lie under the loading
    // view.
    EXPECT_FALSE(covered.intersects(row.titleLabel()->geometry().adjusted(0, 0, -80, 0)));
}

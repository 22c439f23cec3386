#include "Public/junkView.h"

#include <QImage>
#include <QPaintEvent>
#include <gtest/gtest.h>

namespace {

// Asks the view to redraw only a small corner, whatever region is really being painted.
class CornerRedraw : public junkView
{
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPaintEvent corner(QRect(0, 0, 6, 4));
        junkView::paintEvent(&corner);
    }
};

int nonWhitePixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                ++count;
    return count;
}

} // namespace

TEST(junkView, PaintsItsWholeRectWhiteWhateverPartIsRedrawn)
{
    CornerRedraw view;
    view.resize(120, 80);
    QImage image(view.size(), QImage::Format_RGB32);
    image.fill(Qt::red);
    // No window background: only the view's own painting may cover the red.
    view.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    EXPECT_EQ(nonWhitePixels(image), 0);
}

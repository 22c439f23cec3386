/*
 * Checks three small button widgets and a pair of title colour functions by rendering them
 * offscreen and comparing pixels with the look expected for each state. The probe helpers send
 * made-up enter, press, release and leave events and then grab the widget. Expected fills and
 * images are first painted over the widget's own window background, because the grab already has
 * translucent parts blended with it. Hover, pressed and enabled state carry over between the
 * checks of a test, so their order matters.
 */
#include "Public/CustemImageButton.h"
#include "Public/HandButton.h"
#include "Public/OnlyImageButton.h"
#include "WidgetProbe.h"

#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>

namespace {

QImage imageOnBackground(const char* name, const QWidget& widget)
{
    return probe::onBackground(QPixmap(QStringLiteral(":/images/%1.png").arg(QLatin1String(name))),
                               probe::background(&widget));
}

// A delegate that counts the actions it receives.
class ActionTarget : public QObject
{
    Q_OBJECT

public:
    int erased = 0;

public slots:
    void eraseAction() { ++erased; }
};

// Samples the middle column in row 3, which lies above the title: on a button 30 high the title
// box starts at row 4 or 5, so no glyph changes the colour read.
QColor faceColor(CustemImageButton& button)
{
    return probe::pixel(probe::render(&button), button.width() / 2, 3);
}

bool showsFill(CustemImageButton& button, const QColor& fill)
{
    return probe::near(faceColor(button), probe::over(fill, probe::background(&button)));
}

} // namespace

TEST(OnlyImageButton, TakesTheNormalImageSizeWhereItStands)
{
    QWidget window;
    OnlyImageButton button(&window);
    button.setGeometry(30, 40, 100, 50);
    button.setImageFromFileNormalName("checkbox-checked", "checkbox-halfchecked", "checkbox-unsel",
                                      "checkbox-unsel-disable");
    // Only the size follows the 16 by 16 image; the position 30, 40 set before stays.
    EXPECT_EQ(button.geometry(), QRect(30, 40, 16, 16));

    // Without a normal image the button keeps its size (and shows the platform's face).
    OnlyImageButton missing(&window);
    missing.setGeometry(0, 0, 60, 24);
    missing.setImageFromFileNormalName("no_such_image", "", "", "");
    EXPECT_EQ(missing.size(), QSize(60, 24));
}

TEST(OnlyImageButton, ShowsTheImageOfItsState)
{
    OnlyImageButton button;
    // The names go in the order normal, pressed, hover, disabled, which is not the order in which
    // the checks below reach them.
    button.setImageFromFileNormalName("checkbox-checked", "checkbox-halfchecked", "checkbox-unsel",
                                      "checkbox-unsel-disable");
    EXPECT_TRUE(probe::sameImage(probe::render(&button), imageOnBackground("checkbox-checked", button)));
    probe::enter(&button);
    EXPECT_TRUE(probe::sameImage(probe::render(&button), imageOnBackground("checkbox-unsel", button)));
    // The pointer is still inside from the enter before, so this also shows that pressed wins over
    // hover.
    probe::press(&button, QPointF(8, 8));
    EXPECT_TRUE(probe::sameImage(probe::render(&button), imageOnBackground("checkbox-halfchecked", button)));
    probe::release(&button, QPointF(8, 8));
    button.setEnabled(false);
    EXPECT_TRUE(probe::sameImage(probe::render(&button), imageOnBackground("checkbox-unsel-disable", button)));
}

TEST(HandButton, ShowsThePointingHandOverIt)
{
    HandButton button(QStringLiteral("了解更多"));
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
}

TEST(CustemImageButton, StartsNotUsableAndSendsItsActionOnReleaseOnceEnabled)
{
    CustemImageButton button;
    button.resize(100, 30);
    button.setTextWithName(QStringLiteral("确定"), QFont(), 0, QStringLiteral("okButton"));
    // Held by pointer so that the test can destroy the delegate while the button lives on.
    auto target = std::make_unique<ActionTarget>();
    button.setDelegate(target.get());
    button.setButtonAction("eraseAction");
    EXPECT_NE(button.findChild<QWidget*>(QStringLiteral("okButton")), nullptr);

    EXPECT_TRUE(showsFill(button, QColor(196, 200, 221)));
    // Delegate and action are already set here, so it is the enabled flag alone that holds the
    // action back.
    probe::click(&button);
    EXPECT_EQ(target->erased, 0);

    // Enabling shows the hover look until the mouse next leaves.
    button.setButtonEnabled(true);
    EXPECT_TRUE(showsFill(button, QColor(114, 185, 197)));
    probe::leave(&button);
    EXPECT_TRUE(showsFill(button, QColor(127, 207, 220)));
    probe::press(&button, QPointF(50, 15));
    EXPECT_TRUE(showsFill(button, QColor(165, 221, 230)));
    probe::release(&button, QPointF(50, 15));
    EXPECT_EQ(target->erased, 1);

    // A deleted delegate receives nothing, and nothing breaks.
    target.reset();
    probe::click(&button);
    EXPECT_EQ(button.delegate(), nullptr);
}

TEST(CustemImageButton, ColourTypesAndTitleBox)
{
    // Type 5 has one fill in every state; a type above 5 has none.
    for (bool usable : {true, false})
        for (bool pressed : {true, false})
            for (bool hover : {true, false})
                EXPECT_EQ(CustemImageButton::fillColor(5, usable, pressed, hover), QColor(240, 149, 28));
    EXPECT_FALSE(CustemImageButton::fillColor(6, true, false, false).has_value());

    CustemImageButton type5;
    type5.resize(100, 30);
    type5.setTextWithName(QStringLiteral("x"), QFont(), 5, QString());
    EXPECT_TRUE(showsFill(type5, QColor(240, 149, 28)));

    // The title box: 22 high above 15 points, 20 otherwise, centred.
    EXPECT_EQ(CustemImageButton::titleRect(QSizeF(100, 30), 40, 16), QRectF(30, 4, 45, 22));
    // The height is taken off the button's 30 and the rest halved: (30 - 22) / 2 = 4 above, (30 -
    // 20) / 2 = 5 here. The left edge is (100 - 40) / 2 = 30, and the box is 5 wider than the
    // text.
    EXPECT_EQ(CustemImageButton::titleRect(QSizeF(100, 30), 40, 15), QRectF(30, 5, 45, 20));
    EXPECT_EQ(CustemImageButton::getStringWidthWith(QString(), QFont(), 100, 30), 0);
}

TEST(TitleTextColor, ColoursAButtonTitleButReadsBackWhite)
{
    QPushButton button(QStringLiteral("MMMM"));
    button.resize(120, 32);
    setTitleTextColor(&button, QColor(255, 0, 0));

    const QImage shown = probe::render(&button);
    int reddish = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QColor c = probe::pixel(shown, x, y);
            // Antialiased glyph edges blend red with the face, so a pixel counts when it is
            // clearly red and need not be exactly 255, 0, 0.
            reddish += (c.red() > 150 && c.green() < 90 && c.blue() < 90) ? 1 : 0;
        }
    EXPECT_GT(reddish, 0);
    EXPECT_EQ(titleTextColor(&button), QColor(Qt::white));
}

#include "SmallButtonsTest.moc"

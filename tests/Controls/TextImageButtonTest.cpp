#include "Public/Colors.h"
#include "Public/TextImageButton.h"
#include "WidgetProbe.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace {

const QColor kPrimaryNormal = getColor(70, 76, 240, 0.98);
const QColor kPrimaryHover = getColor(91, 91, 255, 1);
const QColor kPrimaryPressed = getColor(55, 69, 220, 1);
const QColor kSecondaryNormal = getColor(232, 230, 233, 0.92);
const QColor kNotUsable = getColor(224, 224, 229, 0.78);

// The colour in the middle of the button's face, as shown on its background.
QColor faceColor(TextImageButton& button)
{
    const QImage shown = probe::render(&button);
    return probe::pixel(shown, 4, button.height() / 2);
}

bool showsFill(TextImageButton& button, const QColor& fill)
{
    return probe::near(faceColor(button), probe::over(fill, probe::background(&button)));
}

// Counts the button's clicks (its action).
struct ClickCounter {
    explicit ClickCounter(QAbstractButton* button)
    {
        QObject::connect(button, &QAbstractButton::clicked, [this] { ++clicks; });
    }
    int count() const { return clicks; }
    int clicks = 0;
};

// Whether the title is drawn in `title` on `face` (the face's colour before the background shows
// through it; nothing for an image face): some pixel of the title's box shows exactly that.
bool showsTitle(TextImageButton& button, const QColor& title, const QColor& face = Qt::transparent)
{
    const QColor bg = probe::background(&button);
    const QColor expected = probe::over(title, probe::over(face, bg));
    const QImage shown = probe::render(&button);
    const QRect box = button.textField()->geometry();
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (probe::near(probe::pixel(shown, x, y), expected, 2))
                return true;
    return false;
}

// A button as a page configures its primary action button.
void configure(TextImageButton& button, const QString& normal = QStringLiteral("btn_pri"))
{
    button.resize(120, 32);
    button.setImageFromFileNormalName(normal, normal + QStringLiteral("_press"), normal + QStringLiteral("_press"),
                                      normal + QStringLiteral("_disable"));
    button.setTextWithName(QStringLiteral("清理"));
}

} // namespace

TEST(TextImageButton, TheNormalImageNamePicksTheFace)
{
    struct Case {
        const char* name;
        TextImageButton::Style style;
    };
    const Case cases[] = {
        {"btn_pri", TextImageButton::Style::Primary},    {"new_btn_scan", TextImageButton::Style::Primary},
        {"btn_sec", TextImageButton::Style::Secondary},  {"btn_pri_press", TextImageButton::Style::Image},
        {"BTN_PRI", TextImageButton::Style::Image},      {"", TextImageButton::Style::Image},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextImageButton::styleForImageName(QString::fromLatin1(c.name)), c.style) << c.name;

    // The secondary face is drawn even when the state images are missing.
    TextImageButton secondary(QRect(0, 0, 120, 32));
    secondary.setImageFromFileNormalName("btn_sec", "no_such_press", "no_such_hover", "no_such_disable");
    secondary.setTextWithName("取消");
    EXPECT_TRUE(showsFill(secondary, kSecondaryNormal));
    EXPECT_TRUE(showsTitle(secondary, getColor(48, 49, 57, 0.88), kSecondaryNormal));

    // An image whose name is not a face name is shown as it is, whatever it looks like.
    TextImageButton pressImage(QRect(0, 0, 120, 32));
    configure(pressImage, QStringLiteral("btn_pri_press"));
    const QImage expected = probe::onBackground(QPixmap(":/images/btn_pri_press.png"), probe::background(&pressImage));
    const QImage shown = probe::render(&pressImage);
    EXPECT_TRUE(probe::sameImage(shown, expected, 0, 6)); // above the title
    EXPECT_TRUE(probe::sameImage(shown, expected, 24, 32)); // below it
    EXPECT_TRUE(showsTitle(pressImage, getColor(74, 186, 71, 1)));

    // A name that loads no image counts as no name: the platform's own face, green title.
    TextImageButton missing(QRect(0, 0, 120, 32));
    configure(missing, QStringLiteral("no_such_image"));
    EXPECT_TRUE(missing.normalImageName().isEmpty());
    EXPECT_FALSE(showsFill(missing, kPrimaryNormal));
    EXPECT_TRUE(showsTitle(missing, getColor(74, 186, 71, 1)));
}

TEST(TextImageButton, ClickFlagIsInvertedAndSeparateFromTheEnabledState)
{
    TextImageButton button; // placed as the pages place theirs: not usable until configured
    configure(button);
    ClickCounter clicked(&button);
    EXPECT_EQ(button.textField()->text(), QStringLiteral("清理"));

    EXPECT_FALSE(button.isDisabled());
    probe::click(&button);
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_TRUE(showsFill(button, kNotUsable));

    button.setButtonEnabled(true); // true means usable
    EXPECT_TRUE(button.isDisabled());
    EXPECT_TRUE(showsFill(button, kPrimaryNormal));
    EXPECT_TRUE(showsTitle(button, Qt::white));
    probe::click(&button);
    EXPECT_EQ(clicked.count(), 1);

    button.setButtonEnabled(false);
    EXPECT_TRUE(button.isEnabled()); // the platform still reports it enabled
    probe::press(&button, QPointF(60, 16));
    EXPECT_FALSE(button.isTracking());
    EXPECT_FALSE(button.isDown());
    probe::release(&button, QPointF(60, 16));
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_TRUE(showsFill(button, kNotUsable));
    EXPECT_TRUE(showsTitle(button, getColor(117, 118, 126, 0.65), kNotUsable));

    // Usable needs both: the flag alone does not help a disabled widget.
    button.setButtonEnabled(true);
    button.setEnabled(false);
    EXPECT_FALSE(button.isUsable());
    EXPECT_TRUE(showsFill(button, kNotUsable));
}

TEST(TextImageButton, ButtonMadeAtAFrameIsUsableAtOnce)
{
    QWidget window;
    TextImageButton button(QRect(10, 20, 120, 32), &window);
    configure(button);
    ClickCounter clicked(&button);
    EXPECT_EQ(button.geometry(), QRect(10, 20, 120, 32));
    probe::click(&button);
    EXPECT_EQ(clicked.count(), 1);
}

TEST(TextImageButton, DialogButtonsWearTheirFaceWithTitleAndAreUsable)
{
    struct Case {
        TextImageButton::Face face;
        const char* image;
        QColor fill;
    };
    const Case cases[] = {
        {TextImageButton::Face::Primary, "btn_pri", kPrimaryNormal},
        {TextImageButton::Face::Secondary, "btn_sec", kSecondaryNormal},
        {TextImageButton::Face::PageAction, "new_btn_scan", kPrimaryNormal},
    };
    for (const Case& c : cases) {
        QWidget window;
        TextImageButton button(QRect(10, 20, 116, 32), c.face, QStringLiteral("好的"), &window);
        ClickCounter clicked(&button);
        EXPECT_EQ(button.normalImageName(), QString::fromLatin1(c.image));
        EXPECT_EQ(button.geometry(), QRect(10, 20, 116, 32)) << c.image;
        EXPECT_EQ(button.textField()->text(), QStringLiteral("好的")) << c.image;
        EXPECT_TRUE(showsFill(button, c.fill)) << c.image;
        probe::click(&button);
        EXPECT_EQ(clicked.count(), 1) << c.image;
    }

    // A face put on a page's own button keeps the page's click flag as it was.
    TextImageButton pageButton;
    pageButton.resize(120, 32);
    pageButton.setFace(TextImageButton::Face::PageAction);
    pageButton.setTextWithName(QStringLiteral("卸载"));
    EXPECT_FALSE(pageButton.isUsable());
    EXPECT_TRUE(showsFill(pageButton, kNotUsable));
}

TEST(TextImageButton, HoverAndPressLooks)
{
    TextImageButton button(QRect(0, 0, 120, 32));
    configure(button);
    ClickCounter clicked(&button);

    probe::enter(&button);
    EXPECT_TRUE(showsFill(button, kPrimaryHover));
    probe::press(&button, QPointF(60, 16));
    EXPECT_TRUE(showsFill(button, kPrimaryPressed)); // pressed wins over hover
    probe::release(&button, QPointF(60, 16));
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_TRUE(showsFill(button, kPrimaryHover));
    probe::leave(&button);
    EXPECT_TRUE(showsFill(button, kPrimaryNormal));

    // A press released outside sends nothing but still ends the pressed look.
    probe::press(&button, QPointF(60, 16));
    probe::release(&button, QPointF(300, 300));
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_TRUE(showsFill(button, kPrimaryNormal));

    // Hover starts only while the widget is enabled ...
    button.setEnabled(false);
    probe::enter(&button);
    EXPECT_FALSE(button.isFocus());
    button.setEnabled(true);
    EXPECT_TRUE(showsFill(button, kPrimaryNormal));

    // ... and with the click flag off it is recorded but not shown.
    button.setButtonEnabled(false);
    probe::enter(&button);
    EXPECT_TRUE(button.isFocus());
    EXPECT_TRUE(showsFill(button, kNotUsable));
    probe::leave(&button);
    EXPECT_FALSE(button.isFocus());
}

TEST(TextImageButton, ImageFaceWithoutADisabledImageShowsOnlyTheTitleWhenNotUsable)
{
    TextImageButton button(QRect(0, 0, 16, 32));
    button.setImageFromFileNormalName("checkbox-checked", "checkbox-halfchecked", "checkbox-unsel", "no_such_image");
    button.setTextWithName("清");
    const QColor bg = probe::background(&button);
    EXPECT_TRUE(probe::near(probe::pixel(probe::render(&button), 2, 3),
                            probe::pixel(probe::onBackground(QPixmap(":/images/checkbox-checked.png"), bg), 2, 3)));

    button.setButtonEnabled(false);
    const QImage shown = probe::render(&button);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_TRUE(probe::near(probe::pixel(shown, x, y), bg)) << x << "," << y;
    EXPECT_TRUE(showsTitle(button, getColor(226, 226, 226, 1)));
}

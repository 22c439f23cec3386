/*
 * Drives three widgets of the disk page directly, without a page or a disk utility: the row
 * button, the format dialog and the first aid window. Clicks are sent as mouse events or by
 * calling the action methods, and results are read from the widgets' state or from callbacks the
 * tests install. The event loop is turned by hand only where the menu's own timer has to fire.
 */
#include "RightView/DiskManger/DTextImageButton.h"
#include "RightView/DiskManger/MakeSureFormatViewController.h"
#include "RightView/DiskManger/ShowAidViewControllrt.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMouseEvent>

namespace {

// A left click in the middle of the widget, as the window system delivers it.
void leftClick(QWidget& widget)
{
    const QPointF at(widget.width() / 2.0, widget.height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &press);
    // On release the button that caused the event is the left one, but the buttons still held are
    // none, hence the two different arguments.
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &release);
}

} // namespace

TEST(DiskControlsTest, ARowButtonKeepsItsFirstFontAndIgnoresClicksUntilUsable)
{
    DTextImageButton button(QRect(0, 0, 76, 26), nullptr, false); // as a fixed layout makes it
    button.setImageFromFileNormalName("btn_format", "btn_format_press", "btn_format_hover", "btn_format_disable");
    button.setTextWithName("格式化", 12);
    button.setTextWithName("卸载", 16);
    // The second call replaces the text but not the size: 12 stays although 16 was asked for.
    EXPECT_EQ(button.title(), "卸载");
    EXPECT_EQ(button.titleFontSize(), 12.0f);

    int clicks = 0;
    QObject::connect(&button, &DTextImageButton::clicked, [&] { ++clicks; });
    leftClick(button);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(button.titleColor(), QColor(226, 226, 226));
    button.setButtonEnabled(true);
    leftClick(button);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button.titleColor(), QColor(74, 186, 71));

    // The colour depends on the image name and on usability; a name with no colour of its own gets
    // white. For btn_secl_normal and the fallback, only the alpha tells usable from unusable, so
    // the comparison below is made on rgba().
    const struct {
        const char* image;
        bool usable;
        QColor colour;
    } colours[] = {
        {"btn_s_normal", false, QColor(0, 0, 0, 51)},
        {"btn_main", false, QColor(255, 255, 255)},
        {"btn_secl_normal", true, QColor(109, 120, 138)},
        {"btn_secl_normal", false, QColor(109, 120, 138, 77)},
        {"anything", true, QColor(255, 255, 255, 179)},
        {"anything", false, QColor(255, 255, 255, 77)},
    };
    for (const auto& c : colours)
        EXPECT_EQ(DTextImageButton::titleColorFor(c.image, c.usable).rgba(), c.colour.rgba()) << c.image;
}

TEST(DiskControlsTest, TheTypeMenuPicksAShownTypeAndAnApfsVolumeKeepsItsType)
{
    MakeSureFormatViewController dialog;
    dialog.setName("Backup", "Journaled HFS+");
    EXPECT_EQ(dialog.typeText(), "Mac OS扩展");
    dialog.openMenuAction();
    EXPECT_TRUE(dialog.isMenuOpen());
    dialog.openMenuAction(); // open and not yet entered: nothing more
    dialog.selectFormatbyType(0);
    EXPECT_EQ(dialog.typeText(), "ExFAT");
    EXPECT_FALSE(dialog.isMenuOpen());

    // Never entered, the menu closes by itself after 2 s.
    QElapsedTimer timer;
    timer.start();
    dialog.openMenuAction();
    // The 5000 ms bound ends the loop even if the menu stays open, so the expectation after it
    // fails instead of the test hanging.
    while (dialog.isMenuOpen() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(dialog.isMenuOpen());
    // 1500 leaves room for a coarse timer below the nominal 2 s, yet rules out a menu that closed
    // at once.
    EXPECT_GE(timer.elapsed(), 1500); // by itself, not at once

    QString name;
    QString type;
    MakeSureFormatViewController apfs;
    apfs.makeSureToFormat = [&](const QString& n, const QString& t) {
        name = n;
        type = t;
    };
    apfs.setName("Data", "APFS");
    EXPECT_FALSE(apfs.typeChangeable());
    apfs.openMenuAction();
    EXPECT_FALSE(apfs.isMenuOpen());
    apfs.okButtonAction();
    // The callback only notes its arguments and never reports an end, so the dialog stays in its
    // working state.
    EXPECT_TRUE(apfs.isWorking());
    EXPECT_EQ(name, "Data");
    EXPECT_EQ(type, "APFS");
}

TEST(DiskControlsTest, TheFirstAidWindowCompletesOnlyAtTheRunsEndAndItsCloseBoxDoesNotRescan)
{
    int rescans = 0;
    ShowAidViewControllrt window;
    window.closeShowAidWindow = [&] { ++rescans; };
    EXPECT_EQ(window.progress(), 1.0f);
    window.changeShowOutPut("one");
    window.setProgressValue(1);
    EXPECT_EQ(window.progress(), 5.0f);
    // 30 would carry the bar beyond its range, but short of the end it stops at 99; only the 101
    // below brings 100 and completion.
    window.setProgressValue(30);
    EXPECT_EQ(window.progress(), 99.0f);
    EXPECT_FALSE(window.isComplete());
    window.setProgressValue(101);
    EXPECT_EQ(window.progress(), 100.0f);
    EXPECT_TRUE(window.isComplete());
    // Closing leaves the callback alone even after completion; the complete button calls it, once.
    window.closeWindow(); // the close box
    EXPECT_EQ(rescans, 0);
    window.completeButAction();
    EXPECT_EQ(rescans, 1);
}

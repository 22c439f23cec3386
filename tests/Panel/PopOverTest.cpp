/*
 * Checks the volume and brightness pop-overs, from their bare rules up to their place in the
 * status panel. The volume tests use a fake output that records calls as text; the tests of the
 * brightness controller run a real shell script that logs its own start and end. The controllers
 * finish reading and setting a level some time after they are asked, so the tests spin the event
 * loop until the awaited state shows before they compare records. The panel tests take their
 * services from PanelHarness and compare exact geometry.
 */
#include "PanelHarness.h"
#include "Platform/ProcessRunner.h"
#include "Tab/CustomSlider.h"
#include "Tab/LightViewController.h"
#include "Tab/Monitor/BrightnessListing.h"
#include "Tab/Monitor/GqMasterVolume.h"
#include "Tab/SonderViewController.h"
#include "Tab/TabBarWButton.h"
#include "support/TempHome.h"
#include "support/UiEvents.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <atomic>
#include <gtest/gtest.h>

// A value outside 0 to 1 leaves the output alone. Below 0.001 the output is muted if it can be,
// otherwise nothing is called; from 0.001 up the volume is set first and the mute then lifted,
// again only where mute can be set.
TEST(GqMasterVolume, SetMasterVolumeRules)
{
    const struct {
        double value;
        bool muteSettable;
        QStringList calls;
    } cases[] = {
        {-0.1, true, {}},
        {1.2, true, {}},
        {0.0005, true, {QStringLiteral("mute")}},            // muted, the volume kept
        {0.0005, false, {}},
        {0.001, true, {QStringLiteral("volume 0.001"), QStringLiteral("unmute")}}, // silent, not muted
        {0.5, true, {QStringLiteral("volume 0.5"), QStringLiteral("unmute")}},
        {1.0, false, {QStringLiteral("volume 1")}},
    };
    for (const auto& c : cases) {
        FakeOutputVolume output;
        output.muteSettable = c.muteSettable;
        GqMasterVolume::setMasterVolume(output, c.value);
        EXPECT_EQ(output.calls(), c.calls) << c.value;
    }
    // Without a device, setting makes no call and reading gives 0, so callers need no check of
    // their own.
    FakeOutputVolume none;
    none.device = false;
    GqMasterVolume::setMasterVolume(none, 0.5);
    EXPECT_TRUE(none.calls().isEmpty());
    EXPECT_EQ(GqMasterVolume::getMasterVolume(none), 0.0);
    FakeOutputVolume loud;
    loud.volume = 1.5f; // out of range reads as 0
    EXPECT_EQ(GqMasterVolume::getMasterVolume(loud), 0.0);
}

TEST(GqMasterVolume, ShownPercentAndButtonImage)
{
    // Below 1 per cent shows as 0 (the "off" image); 1 per cent stored as a 32-bit float is just
    // below 1 and shows as 0 too.
    EXPECT_EQ(GqMasterVolume::percentShown(0.004), 0.0);
    EXPECT_EQ(GqMasterVolume::percentShown(0.005), 0.0);
    // The 32-bit float nearest 0.01 is about 0.0099999998, which makes 0.99999998 per cent and so
    // falls under the limit of 1.
    EXPECT_EQ(GqMasterVolume::percentShown(double(0.01f)), 0.0);
    EXPECT_EQ(GqMasterVolume::percentShown(0.02), 2.0);

    // The whole path for a low volume: 0.004 is 0.4 per cent, shown as 0, which puts the slider at
    // 0 and picks the "off" image.
    PanelHarness machine;
    machine.output.volume = 0.004f;
    SonderViewController pop(machine.output);
    pop.changeSondValue();
    ASSERT_TRUE(spinUntil([&] { return pop.closeButtonImage() == QStringLiteral("ic_volume_disable"); }, 5000));
    EXPECT_EQ(pop.mySoundSlider()->doubleValue(), 0.0);
}

TEST(SonderViewController, SliderAndCloseButtonSetTheVolume)
{
    // Declared before the pop-over, so it is destroyed after it; its destructor then waits for
    // work left on the global thread pool before the output goes away.
    PanelHarness machine;
    {
        SonderViewController pop(machine.output);
        // The slider runs from 0 to 100 and the output from 0 to 1, so 50 becomes 0.5. Position 0
        // is sent as 0.001, not 0, which by the rules above gives a silent output that is unmuted.
        // The image changes within the call, while the output follows later.
        pop.changeSound(0);
        EXPECT_EQ(pop.closeButtonImage(), QStringLiteral("ic_volume_disable"));
        ASSERT_TRUE(spinUntil([&] { return machine.output.calls().size() >= 2; }, 5000));
        // The extra parentheses keep the commas of the braced list from splitting the macro's
        // arguments.
        EXPECT_EQ(machine.output.calls(), (QStringList{QStringLiteral("volume 0.001"), QStringLiteral("unmute")}));

        pop.changeSound(50);
        EXPECT_EQ(pop.closeButtonImage(), QStringLiteral("ic_volume"));
        ASSERT_TRUE(spinUntil([&] { return machine.output.calls().size() >= 4; }, 5000));
        // The record keeps growing, two calls for each change, so mid(2) leaves just those of this
        // step.
        EXPECT_EQ(machine.output.calls().mid(2), (QStringList{QStringLiteral("volume 0.5"), QStringLiteral("unmute")}));

        click(pop.closeSoundButton());
        // Here 0.001 is the slider's own value, yet the output also gets 0.001 and not 0.00001:
        // the button ends at the same lowest volume as position 0.
        EXPECT_DOUBLE_EQ(pop.mySoundSlider()->doubleValue(), 0.001);
        EXPECT_EQ(pop.closeButtonImage(), QStringLiteral("ic_volume_disable"));
        ASSERT_TRUE(spinUntil([&] { return machine.output.calls().size() >= 6; }, 5000));
        EXPECT_EQ(machine.output.calls().mid(4), (QStringList{QStringLiteral("volume 0.001"), QStringLiteral("unmute")}));
    }
}

TEST(BrightnessListing, NumberAfterTheFirstBrightness)
{
    // No value means that the word "brightness" was not found; 0.0 means that it was found but no
    // number could be read after it. With several displays the first one counts.
    const struct {
        const char* output;
        std::optional<double> value;
    } cases[] = {
        {"display 0: brightness 0.750000\n", 0.75},
        {"display 0: brightness 0.750000\ndisplay 1: brightness 0.300000\n", 0.75},
        {"display 0: main, active\ndisplay 0: brightness 1.000000\n", 1.0},
        {"no display\n", std::nullopt},
        {"", std::nullopt},
        {"brightness: error\n", 0.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(brightnessFromListing(QString::fromLatin1(c.output)), c.value) << c.output;
}

namespace {

// A stand-in for the "brightness" program: records each command line, one a line, and answers
// "-l" with a listing; each run lasts a little, so that slider moves pile up behind it.
QString writeStandIn(const TempHome& home, const char* listing)
{
    const QString path = home.path() + QStringLiteral("/brightness");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // $0 is the script's own path, so the log lies beside it, where logOf() looks. The listing
    // becomes printf's format inside single quotes: it must hold no quote or per cent sign, and
    // its line breaks are written as \\n for printf to expand. The final exit 0 is needed because
    // the test for -l fails on other commands and would otherwise give the exit status.
    file.write(QByteArray("#!/bin/sh\n"
                          "echo \"start $*\" >> \"$0.log\"\n"
                          "sleep 0.1\n"
                          "echo \"end $*\" >> \"$0.log\"\n"
                          "[ \"$1\" = -l ] && printf '") + listing + "'\nexit 0\n");
    // Closing writes out the buffered text and releases the file; Linux refuses to execute a file
    // that is still open for writing.
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

QStringList logOf(const QString& tool)
{
    QFile file(tool + QStringLiteral(".log"));
    // Before the first run there is no log yet; an empty list lets callers poll from the start.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

LightViewController::RunTool realRunner()
{
    return [](const QString& program, const QStringList& arguments, int timeoutMs) {
        return runProcess(program, arguments, OutputChannels::Merged, {}, timeoutMs);
    };
}

} // namespace

TEST(LightViewController, ReadsAndSetsThroughTheProgramOneAtATimeLatestLast)
{
    TempHome home;
    const QString tool = writeStandIn(home, "display 0: brightness 0.750000\\ndisplay 1: brightness 0.200000\\n");
    {
        LightViewController pop(tool, realRunner());
        pop.changeLightValue();
        // The slider changes only once the listing has been read, so by then the log must hold
        // both the start and the end of that run.
        ASSERT_TRUE(spinUntil([&] { return pop.mySoundSlider()->doubleValue() == 0.75; }, 5000));
        EXPECT_EQ(logOf(tool), (QStringList{QStringLiteral("start -l"), QStringLiteral("end -l")}));

        // A drag: many values while the first still runs.
        for (double v : {0.1, 0.2, 0.3, 0.4, 0.5})
            pop.changeLight(v);
        // The click comes while 0.1 is still running, so its 0 replaces the waiting 0.5, as 0.5
        // replaced 0.4 before it. Brightness goes down to a true 0, unlike the volume with its
        // 0.001.
        click(pop.closeSoundButton()); // then down to 0
        EXPECT_EQ(pop.mySoundSlider()->doubleValue(), 0.0);
        ASSERT_TRUE(spinUntil([&] { return logOf(tool).contains(QStringLiteral("end 0.000000")); }, 10000));
    }
    // Skips the two lines of the first "-l" run.
    const QStringList log = logOf(tool).mid(2);
    // One at a time (each start followed by its end), the first value and then only the latest, in
    // the C locale.
    EXPECT_EQ(log, (QStringList{QStringLiteral("start 0.100000"), QStringLiteral("end 0.100000"),
                                QStringLiteral("start 0.000000"), QStringLiteral("end 0.000000")}));
}

TEST(LightViewController, NoDisplaySwitchesTheSliderOff)
{
    TempHome home;
    const QString tool = writeStandIn(home, "");
    LightViewController pop(tool, realRunner());
    // A value set beforehand shows that a failed reading disables the slider without moving it.
    pop.mySoundSlider()->setDoubleValue(0.4);
    pop.changeLightValue();
    ASSERT_TRUE(spinUntil([&] { return !pop.mySoundSlider()->isEnabled(); }, 5000));
    EXPECT_EQ(pop.mySoundSlider()->doubleValue(), 0.4);

    // A program that cannot be started ends the same way as one that lists no display.
    LightViewController missing(home.path() + QStringLiteral("/none"), realRunner());
    missing.changeLightValue();
    ASSERT_TRUE(spinUntil([&] { return !missing.mySoundSlider()->isEnabled(); }, 5000));
}

TEST(StatusView, PopOversOpenReplaceAndGoWhenThePointerLeaves)
{
    PanelHarness machine;
    StatusView view(machine.services(60000));
    click(view.sonderBut());
    ASSERT_TRUE(view.volumBgView());
    EXPECT_EQ(view.volumBgView()->geometry(), QRect(73, 102, 32, 130));
    // A QPointer turns null when its object is destroyed, so this tells a deleted pop-over from
    // one merely hidden. The short spin after the second click gives a deferred deletion time to
    // run.
    QPointer<StatusPopBgView> first = view.volumBgView();
    click(view.sonderBut()); // again: the first one goes whole
    spinFor(10);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(view.findChildren<SonderViewController*>().size(), 1);

    click(view.lightBut());
    ASSERT_TRUE(view.lightBgView());
    EXPECT_EQ(view.lightBgView()->geometry(), QRect(36, 102, 32, 130));
    EXPECT_TRUE(view.volumBgView()); // the two are independent

    // Changed before the pop-overs close, so the "off" image awaited below proves that closing
    // them reads the volume again for the panel's button.
    machine.output.volume = 0.0f;
    // The signal comes from the brightness controller alone, yet both pop-overs go.
    emit view.lightVC()->mouseExitForPopVC();
    // Carries out the pending deletions at once; otherwise the count below could still include the
    // two pop-overs, 5 instead of 3.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view.findChildren<StatusPopBgView*>().size(), 3); // the panel's own three sections
    EXPECT_FALSE(view.volumBgView());
    EXPECT_FALSE(view.lightBgView());
    ASSERT_TRUE(spinUntil([&] { return view.sonderButImage() == QStringLiteral("ic_volume_disable"); }, 5000));
    // The brightness pop-over reads the level on its own worker: it has asked by now or soon.
    EXPECT_TRUE(spinUntil([&] { return machine.ranSoFar().contains(QStringLiteral("/app/Resources/brightness -l")); },
                          5000));
}

// Each pop-over stands 4 points above the panel's lower edge, 32 × 130, at x 36 (brightness) or 73
// (volume), its own button lying on the one it opened from; it covers none of the panel's other
// texts and buttons. Every control lies whole inside the panel, and its text fits in it.
TEST(StatusView, PopOversCoverNothingButTheirOwnButtons)
{
    PanelHarness machine;
    StatusView view(machine.services(60000));
    // Long texts, so that the width checks at the end meet demanding cases.
    view.setSystemName(QStringLiteral("Macintosh HD"));
    view.setSystemFreeSize(QStringLiteral("465.63 GB"));
    view.CPUVLabel()->setText(QStringLiteral("负载: 100.0%"));
    view.memoryVLabel()->setText(QStringLiteral("压力: 100.0%"));
    view.batteryBLabel()->setText(QStringLiteral("100%"));
    view.batttyVLabel()->setText(QStringLiteral("剩余12小时30分"));
    const QList<QWidget*> controls = [&] {
        QList<QWidget*> found;
        for (QWidget* child : view.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (qobject_cast<QLabel*>(child) || qobject_cast<QAbstractButton*>(child))
                found.append(child);
        return found;
    }();
    // Guards the loops below, which would pass without checking anything if the list were empty.
    ASSERT_GE(controls.size(), 14);

    click(view.lightBut());
    click(view.sonderBut());
    const struct {
        const char* name;
        QWidget* popOver;
        QAbstractButton* own;
        QAbstractButton* popOversButton;
        QRect frame;
    } popOvers[] = {
        {"brightness", view.lightBgView(), view.lightBut(), view.lightVC()->closeSoundButton(), QRect(36, 102, 32, 130)},
        {"volume", view.volumBgView(), view.sonderBut(), view.sonderVC()->closeSoundButton(), QRect(73, 102, 32, 130)},
    };
    for (const auto& p : popOvers) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(p.popOver->geometry(), p.frame);
        // QRect::bottom() is the last row inside, 102 + 130 - 1 = 231; adding 1 gives the edge,
        // 232, which is 4 less than the panel's height of 236.
        EXPECT_EQ(p.frame.bottom() + 1, view.height() - 4);
        // The button's position is relative to its parent, so it is mapped to the panel first.
        // Comparing centres allows the two buttons to differ in size.
        const QRect button(p.popOversButton->mapTo(&view, QPoint()), p.popOversButton->size());
        EXPECT_EQ(button.center(), p.own->geometry().center());
        for (QWidget* control : controls) {
            if (control != p.own) {
                EXPECT_FALSE(p.frame.intersects(control->geometry()))
                    << control->metaObject()->className() << " " << control->geometry().x() << "," << control->geometry().y();
            }
        }
    }

    for (QWidget* control : controls) {
        EXPECT_TRUE(view.rect().contains(control->geometry())) << control->geometry().x() << "," << control->geometry().y();
        if (const auto* label = qobject_cast<QLabel*>(control)) {
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width()) << label->text().toStdString();
        }
    }
    // These buttons show their title in a child label, which the loop over direct children does
    // not reach; the title must leave 8 points of the button's width free.
    for (TabBarWButton* button : {view.qiutBut(), view.openMainBut()}) {
        const QLabel* title = button->findChild<QLabel*>();
        ASSERT_TRUE(title);
        EXPECT_LE(title->fontMetrics().horizontalAdvance(title->text()) + 8, button->width()) << title->text().toStdString();
    }
}

// The fill is the value's share of the maximum times 85, so sliders with maxima of 100 and 1 look
// alike when full, and 0.5 of 1 gives 42.5.
TEST(CustomSlider, FullScaleFillsEightyFivePoints)
{
    CustomSlider sound(QStringLiteral("sound"), 100);
    sound.setDoubleValue(100);
    EXPECT_DOUBLE_EQ(sound.fillLength(), 85);
    CustomSlider light(QStringLiteral("light"), 1);
    light.setDoubleValue(1);
    EXPECT_DOUBLE_EQ(light.fillLength(), 85);
    light.setDoubleValue(0.5);
    EXPECT_DOUBLE_EQ(light.fillLength(), 42.5);
}

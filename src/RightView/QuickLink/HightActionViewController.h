#pragma once

#include "Platform/BackgroundWork.h"
#include "Public/AppServices.h"
#include "RightView/PageViewController.h"
#include "RightView/QuickLink/Tool/QuickActionSwitches.h"

#include <QString>
#include <memory>
#include <vector>

class BluetoothPowerWatch;
class NotificationCenter;
class OnlyImageButton;
class QAbstractButton;
class QLabel;

// The quick-actions page (page 9): nine switches, each a button beside an icon, for desktop icons,
// dark mode, hidden files, the screen saver, sleep prevention, do-not-disturb, night shift, Dock
// hiding and Bluetooth (the switch table, Tool/QuickSwitch), laid out as a grid of tiles: the icon
// with the switch's title under it and the switch button beside it. A button shows its switch's
// state by its image, "Active" for on and "Disabled" for off (faded while it cannot be pressed), and
// the icon beside it changes with the state.
//
// Each state, and whether the switch can act here, is read once when the page is set up (the
// buttons wait disabled until then); dark mode again after every change of the desktop's
// appearance, Bluetooth after every change of the controller's power, wherever it was made. A
// press counts the button's usage event, shows the new state at once and runs the switch off the
// main thread with the button disabled; when nothing took the change (a tool that did not start or
// was late, a file that could not be read, a hold that was not taken) the button goes back to the
// state it showed, and a line under the switches says for a few seconds that the change did not
// take and why. A switch that cannot act here is shown off and disabled.
class HightActionViewController : public PageViewController
{
public:
    struct Services {
        std::shared_ptr<QuickActionSwitches> switches;
        PzFeatureTracker* usage = nullptr;
        // Tells of changes of the Bluetooth controller's power; none: not followed.
        std::shared_ptr<BluetoothPowerWatch> bluetoothWatch;
        // Tells of the desktop's appearance changes (NotificationCenter::themeChanged); none: not
        // followed.
        NotificationCenter* notifications = nullptr;

        static Services from(const AppServices& app);
    };

    // After a press of the dark-mode button, appearance changes only re-apply the page's look for
    // this long; after a change made elsewhere, the button waits this long before reading it.
    static constexpr int kOwnDarkModeChangeMs = 2000;
    static constexpr int kAppearanceSettleMs = 1000;
    // How long the line telling why a press did not take stays.
    static constexpr int kNoticeMs = 6000;

    explicit HightActionViewController(const AppServices& app);
    explicit HightActionViewController(Services services);
    ~HightActionViewController() override;

    int getViewID() override;
    bool isCanClick() override;

    // The desktop's appearance changed: the page keeps its own light look (light palette, black
    // texts) whatever the desktop's appearance is, and unless the page's own dark-mode press caused
    // the change, shows the new state a moment later. Main thread.
    virtual void changeDarkModeBut();

    // What a switch shows now: its state, its button's image and the icon its state picks (empty
    // where the icon does not change with the state).
    bool isOn(QuickSwitchId id) const;
    QString buttonImage(QuickSwitchId id) const;
    QString iconImage(QuickSwitchId id) const;
    QAbstractButton* button(QuickSwitchId id) const;
    QLabel* icon(QuickSwitchId id) const;
    QLabel* title(QuickSwitchId id) const;
    // Whether a read or a press of the switch is under way (its button waits disabled).
    bool isBusy(QuickSwitchId id) const { return row(id).busy; }
    // The line under the switches: why the last press that failed did not take ("" when none is
    // shown).
    QString notice() const;

protected:
    void loadView(QWidget* view) override;
    void viewDidLoad() override;

private:
    struct Row {
        OnlyImageButton* button = nullptr;
        QLabel* icon = nullptr;
        QLabel* title = nullptr;
        bool on = false;
        bool available = false;
        bool busy = false;          // a read or a press of the switch is running
        bool readAgain = false;     // a change was told while busy: read once it is done
        QString iconName;
    };

    Row& row(QuickSwitchId id) { return m_rows[std::size_t(id)]; }
    const Row& row(QuickSwitchId id) const { return m_rows[std::size_t(id)]; }

    void pressed(QuickSwitchId id);
    void show(QuickSwitchId id, bool on);
    void updateEnabled(QuickSwitchId id);
    void readState(QuickSwitchId id);
    void showState(QuickSwitchId id, const QuickSwitchState& state);
    void settled(QuickSwitchId id);
    void chengDarkMode();
    void applyLightLook();
    void tell(const QString& message);

    Services m_services;
    std::vector<Row> m_rows = std::vector<Row>(quickSwitches().size()); // one per row of the switch table
    bool m_isCanClick = false;
    bool m_isAppSet = false;       // the page's own dark-mode press is under way
    bool m_appearanceWait = false; // an outside appearance change is settling
    bool m_isNotSeelp = false;     // sleep prevention as the page last set it
    int m_themeObserver = 0;
    QLabel* m_notice = nullptr;
    int m_noticeCount = 0; // the messages told so far: a later one keeps its own time
    LifeToken m_life; // last: goes first
};

#pragma once

#include "Platform/ProcessRunner.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// The desktop's own settings behind the quick-action switches: its light or dark look, its
// notification banners (do-not-disturb), whether its night light can be switched, Bluetooth power,
// holding off the display's idle sleep, the screen saver, and relaunching a system application so
// it reads its preferences anew. Every call may wait for a tool: call it off the main thread.
class DesktopSwitches
{
public:
    virtual ~DesktopSwitches() = default;

    // The desktop's look: true dark, false light; nothing when the desktop does not say.
    virtual std::optional<bool> darkLook() = 0;
    // Asks the desktop for the dark (true) or the light look; false when it could not be asked.
    virtual bool setDarkLook(bool dark) = 0;

    // Whether the desktop holds back its notifications' banners (do-not-disturb); nothing when the
    // desktop has no such setting.
    virtual std::optional<bool> doNotDisturb() = 0;
    virtual bool setDoNotDisturb(bool on) = 0;

    // Whether the desktop has a night light that the night-shift program can switch.
    virtual bool nightLightAvailable() = 0;

    // Whether the Bluetooth controller is powered; nothing when there is none to ask.
    virtual std::optional<bool> bluetoothPowered() = 0;
    // Powers the controller on or off; false when it could not be done.
    virtual bool setBluetoothPowered(bool on) = 0;

    // Holds off the display's idle sleep until releaseDisplaySleep or the program's end. True only
    // once the hold is in place; false, and nothing left running, when it could not be taken. A
    // second call while holding keeps the one hold.
    virtual bool preventDisplaySleep() = 0;
    virtual void releaseDisplaySleep() = 0;
    // Whether the display's idle sleep can be held off here at all: what keeps the hold answers.
    virtual bool displaySleepHoldAvailable() = 0;

    // Whether the screen saver can be started here (what a start needs is there), and starting it;
    // false when it could not be.
    virtual bool screenSaverAvailable() = 0;
    virtual bool startScreenSaver() = 0;

    // Quits the system application (by its bundle identifier) and starts it again by its name, so
    // it reads its preferences anew.
    virtual void relaunchApplication(const QString& name, const QString& bundleId) = 0;
};

// A tool started to keep running (the idle inhibitor), pinned when it started.
class RunningTool
{
public:
    virtual ~RunningTool() = default;
    virtual qint64 pid() const = 0;
    virtual bool isRunning() const = 0;
    // Asks it to end (SIGTERM), only while it is still the process that was started.
    virtual void stop() = 0;
};

// A Linux desktop: GNOME's settings through gsettings ("color-scheme" of
// "org.gnome.desktop.interface" for the look, "show-banners" of "org.gnome.desktop.notifications"
// for do-not-disturb, the schema "org.gnome.settings-daemon.plugins.color" for the night light),
// Bluetooth through bluetoothctl, an idle inhibitor of logind held by systemd-inhibit for as long
// as the hold lasts (and never beyond this program's life; it can be taken where logind answers
// "systemd-inhibit --list"), the screen saver through xdg-screensaver. Its "activate" drives, in
// its own order, xscreensaver, the screen saver service of GNOME, MATE or Cinnamon on the session
// bus, KDE's org.freedesktop.ScreenSaver, or on Xfce and a session of no known desktop the X
// server's own screen saver through xset; on any other desktop it does nothing and fails. The
// screen saver counts as available only where one of these is there and answers (its own "status"
// says yes where "activate" fails). Every tool runs with an argument vector, is given
// kToolTimeoutMs to end and kToolOutputBytes to write; one that does not start, fails, is late or
// writes more (it is killed and reaped) leaves the setting as it was and the call answers false or
// nothing. Finder and the Dock do not exist here: a relaunch does nothing.
class LinuxDesktopSwitches final : public DesktopSwitches
{
public:
    static constexpr int kToolTimeoutMs = 2000;
    static constexpr qint64 kToolOutputBytes = 16 * 1024;
    // How often the list of inhibitors is looked at while a new hold is being taken.
    static constexpr int kInhibitorPollMs = 50;

    // Runs a tool to its end (or the time-out) and answers what it did.
    using Runner = std::function<ProcessResult(const QString& program, const QStringList& arguments)>;
    // Starts a tool that keeps running; nothing when it could not start.
    using Starter = std::function<std::unique_ptr<RunningTool>(const QString& program, const QStringList& arguments)>;
    // A variable of the session's environment, "" when it is not set.
    using Environment = std::function<QString(const char* name)>;

    LinuxDesktopSwitches(); // the tools themselves, through ProcessRunner
    // environment: none reads this process's own.
    LinuxDesktopSwitches(Runner run, Starter start, Environment environment = {});
    ~LinuxDesktopSwitches() override;

    // The runner the program uses: ProcessRunner with the time-out and the bound above.
    static Runner toolRunner();

    std::optional<bool> darkLook() override;
    bool setDarkLook(bool dark) override;
    std::optional<bool> doNotDisturb() override;
    bool setDoNotDisturb(bool on) override;
    bool nightLightAvailable() override;
    std::optional<bool> bluetoothPowered() override;
    bool setBluetoothPowered(bool on) override;
    bool preventDisplaySleep() override;
    void releaseDisplaySleep() override;
    bool displaySleepHoldAvailable() override;
    bool screenSaverAvailable() override;
    bool startScreenSaver() override;
    void relaunchApplication(const QString& name, const QString& bundleId) override;

private:
    // The tool's standard output when it started, ended in time and with status 0.
    std::optional<QByteArray> runTool(const QString& program, const QStringList& arguments) const;
    // A boolean setting of GNOME; nothing when it cannot be read.
    std::optional<bool> gnomeBoolean(const QString& schema, const QString& key) const;
    // Whether logind lists the idle inhibitor that the process pid holds for this program.
    bool holdsIdleInhibitor(qint64 pid) const;

    Runner m_run;
    Starter m_start;
    Environment m_environment;
    std::mutex m_mutex;
    std::unique_ptr<RunningTool> m_inhibitor; // systemd-inhibit while the display's sleep is held off
};

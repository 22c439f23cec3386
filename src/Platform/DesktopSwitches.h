#pragma once

#include "Platform/ProcessHandle.h"
#include "Platform/ProcessRunner.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <mutex>
#include <optional>

// The desktop's own settings behind the quick-action switches: its light or dark look, Bluetooth
// power, holding off the display's idle sleep, the screen saver, and relaunching a system
// application so it reads its preferences anew. Every call may wait for a tool: call it off the
// main thread.
class DesktopSwitches
{
public:
    virtual ~DesktopSwitches() = default;

    // The desktop's look: true dark, false light; nothing when the desktop does not say.
    virtual std::optional<bool> darkLook() = 0;
    // Asks the desktop for the dark (true) or the light look; false when it could not be asked.
    virtual bool setDarkLook(bool dark) = 0;

    // Whether the Bluetooth controller is powered; nothing when there is none to ask.
    virtual std::optional<bool> bluetoothPowered() = 0;
    // Powers the controller on or off; false when it could not be done.
    virtual bool setBluetoothPowered(bool on) = 0;

    // Holds off the display's idle sleep until releaseDisplaySleep or the program's end; false when
    // the hold could not be taken. A second call while holding keeps the one hold.
    virtual bool preventDisplaySleep() = 0;
    virtual void releaseDisplaySleep() = 0;

    // Starts the screen saver; false when it could not be started.
    virtual bool startScreenSaver() = 0;

    // Quits the system application (by its bundle identifier) and starts it again by its name, so
    // it reads its preferences anew.
    virtual void relaunchApplication(const QString& name, const QString& bundleId) = 0;
};

// A Linux desktop: the GNOME setting "color-scheme" of "org.gnome.desktop.interface" through
// gsettings, Bluetooth through bluetoothctl, an idle inhibitor of logind held by systemd-inhibit for
// as long as the hold lasts (and never beyond this program's life), the screen saver through
// xdg-screensaver. Every tool runs with an argument vector and is given kToolTimeoutMs to end; one
// that does not start, fails or is late (it is killed and reaped) leaves the setting as it was and
// the call answers false or nothing. Finder and the Dock do not exist here: a relaunch does nothing.
class LinuxDesktopSwitches final : public DesktopSwitches
{
public:
    static constexpr int kToolTimeoutMs = 2000;

    // Runs a tool to its end (or the time-out) and answers what it did.
    using Runner = std::function<ProcessResult(const QString& program, const QStringList& arguments)>;
    // Starts a tool that keeps running and answers its process id; false when it could not start.
    using Starter = std::function<bool(const QString& program, const QStringList& arguments, qint64* pid)>;

    LinuxDesktopSwitches(); // the tools themselves, through ProcessRunner
    LinuxDesktopSwitches(Runner run, Starter start);
    ~LinuxDesktopSwitches() override;

    std::optional<bool> darkLook() override;
    bool setDarkLook(bool dark) override;
    std::optional<bool> bluetoothPowered() override;
    bool setBluetoothPowered(bool on) override;
    bool preventDisplaySleep() override;
    void releaseDisplaySleep() override;
    bool startScreenSaver() override;
    void relaunchApplication(const QString& name, const QString& bundleId) override;

private:
    // The tool's standard output when it started, ended in time and with status 0.
    std::optional<QByteArray> runTool(const QString& program, const QStringList& arguments) const;

    Runner m_run;
    Starter m_start;
    std::mutex m_mutex;
    ProcessHandle m_inhibitor; // the running systemd-inhibit while the display's sleep is held off
    bool m_holding = false;
};

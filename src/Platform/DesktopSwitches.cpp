#include "Platform/DesktopSwitches.h"

#include <csignal>
#include <unistd.h>

namespace {

const QString kGsettings = QStringLiteral("/usr/bin/gsettings");
const QString kBluetoothctl = QStringLiteral("/usr/bin/bluetoothctl");
const QString kSystemdInhibit = QStringLiteral("/usr/bin/systemd-inhibit");
const QString kTail = QStringLiteral("/usr/bin/tail");
const QString kXdgScreensaver = QStringLiteral("/usr/bin/xdg-screensaver");
const QString kInterfaceSchema = QStringLiteral("org.gnome.desktop.interface");
const QString kColorScheme = QStringLiteral("color-scheme");

} // namespace

LinuxDesktopSwitches::LinuxDesktopSwitches()
    : LinuxDesktopSwitches(
          [](const QString& program, const QStringList& arguments) {
              return runProcess(program, arguments, OutputChannels::Separate, {}, kToolTimeoutMs);
          },
          [](const QString& program, const QStringList& arguments, qint64* pid) {
              return startDetachedProcess(program, arguments, pid);
          })
{
}

LinuxDesktopSwitches::LinuxDesktopSwitches(Runner run, Starter start) : m_run(std::move(run)), m_start(std::move(start)) {}

LinuxDesktopSwitches::~LinuxDesktopSwitches() { releaseDisplaySleep(); }

std::optional<QByteArray> LinuxDesktopSwitches::runTool(const QString& program, const QStringList& arguments) const
{
    const ProcessResult result = m_run(program, arguments);
    if (!result.started || result.timedOut || result.crashed || result.exitCode != 0)
        return std::nullopt;
    return result.output;
}

std::optional<bool> LinuxDesktopSwitches::darkLook()
{
    const std::optional<QByteArray> output = runTool(kGsettings, {QStringLiteral("get"), kInterfaceSchema, kColorScheme});
    if (!output)
        return std::nullopt;
    const QByteArray scheme = output->trimmed();
    if (scheme == "'prefer-dark'")
        return true;
    if (scheme == "'default'" || scheme == "'prefer-light'")
        return false;
    return std::nullopt;
}

bool LinuxDesktopSwitches::setDarkLook(bool dark)
{
    const QString scheme = dark ? QStringLiteral("prefer-dark") : QStringLiteral("default");
    return runTool(kGsettings, {QStringLiteral("set"), kInterfaceSchema, kColorScheme, scheme}).has_value();
}

std::optional<bool> LinuxDesktopSwitches::bluetoothPowered()
{
    const std::optional<QByteArray> output = runTool(kBluetoothctl, {QStringLiteral("show")});
    if (!output)
        return std::nullopt;
    for (const QByteArray& line : output->split('\n')) {
        const QByteArray field = line.trimmed();
        if (field == "Powered: yes")
            return true;
        if (field == "Powered: no")
            return false;
    }
    return std::nullopt;
}

bool LinuxDesktopSwitches::setBluetoothPowered(bool on)
{
    return runTool(kBluetoothctl, {QStringLiteral("power"), on ? QStringLiteral("on") : QStringLiteral("off")})
        .has_value();
}

bool LinuxDesktopSwitches::preventDisplaySleep()
{
    std::lock_guard lock(m_mutex);
    if (m_holding)
        return true;
    // The inhibitor lasts while systemd-inhibit runs its command; the command ends with this
    // program, so a hold never outlives it.
    const QStringList arguments{QStringLiteral("--what=idle"),
                                QStringLiteral("--who=Pomvex"),
                                QStringLiteral("--why=PreventUserIdleDisplaySleep"),
                                QStringLiteral("--mode=block"),
                                kTail,
                                QStringLiteral("--pid=%1").arg(qint64(::getpid())),
                                QStringLiteral("-f"),
                                QStringLiteral("/dev/null")};
    qint64 pid = 0;
    if (!m_start(kSystemdInhibit, arguments, &pid) || pid <= 1)
        return false;
    m_inhibitor = ProcessHandle::open(pid, ProcessHandle::startTimeOf(pid));
    m_holding = true;
    return true;
}

void LinuxDesktopSwitches::releaseDisplaySleep()
{
    std::lock_guard lock(m_mutex);
    if (m_inhibitor.isValid())
        m_inhibitor.sendSignal(SIGTERM);
    m_inhibitor = ProcessHandle();
    m_holding = false;
}

bool LinuxDesktopSwitches::startScreenSaver()
{
    return runTool(kXdgScreensaver, {QStringLiteral("activate")}).has_value();
}

void LinuxDesktopSwitches::relaunchApplication(const QString& /*name*/, const QString& /*bundleId*/)
{
    // Linux has no Finder and no Dock to relaunch.
}

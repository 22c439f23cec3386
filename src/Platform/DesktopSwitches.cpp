#include "Platform/DesktopSwitches.h"

#include "Platform/ProcessHandle.h"

#include <QElapsedTimer>
#include <QThread>
#include <csignal>
#include <unistd.h>

namespace {

const QString kGsettings = QStringLiteral("/usr/bin/gsettings");
const QString kBluetoothctl = QStringLiteral("/usr/bin/bluetoothctl");
const QString kSystemdInhibit = QStringLiteral("/usr/bin/systemd-inhibit");
const QString kTail = QStringLiteral("/usr/bin/tail");
const QString kXdgScreensaver = QStringLiteral("/usr/bin/xdg-screensaver");
const QString kXscreensaverCommand = QStringLiteral("/usr/bin/xscreensaver-command");
const QString kDbusSend = QStringLiteral("/usr/bin/dbus-send");
const QString kXset = QStringLiteral("/usr/bin/xset");
const QString kInterfaceSchema = QStringLiteral("org.gnome.desktop.interface");
const QString kColorScheme = QStringLiteral("color-scheme");
const QString kNotificationsSchema = QStringLiteral("org.gnome.desktop.notifications");
const QString kShowBanners = QStringLiteral("show-banners");
const QString kNightLightSchema = QStringLiteral("org.gnome.settings-daemon.plugins.color");
const QString kInhibitorWho = QStringLiteral("Pomvex");

// A program started apart from this one, pinned by a pidfd as it started.
class DetachedTool final : public RunningTool
{
public:
    explicit DetachedTool(qint64 pid) : m_handle(ProcessHandle::open(pid, ProcessHandle::startTimeOf(pid))), m_pid(pid) {}
    qint64 pid() const override { return m_pid; }
    bool isRunning() const override { return m_handle.isRunning(); }
    void stop() override { m_handle.sendSignal(SIGTERM); }

private:
    ProcessHandle m_handle;
    qint64 m_pid;
};

// What xdg-screensaver's "activate" does where none of the screen savers it looks for first
// (xscreensaver, GNOME's, MATE's, Cinnamon's) answers, by the desktop it tells from the session's
// environment, in its order.
enum class ScreenSaverDesktop {
    Kde,     // org.freedesktop.ScreenSaver, in a KDE session of version 4 or later
    XServer, // the X server's own screen saver through xset: Xfce, and a session of no known desktop
    Other,   // a desktop it knows but has no way for: it does nothing and fails
};

ScreenSaverDesktop screenSaverDesktop(const LinuxDesktopSwitches::Environment& environment,
                                      const std::function<bool(const QString&)>& busNameOwned)
{
    const QString current = environment("XDG_CURRENT_DESKTOP");
    if (current == QLatin1String("KDE"))
        return ScreenSaverDesktop::Kde;
    if (current == QLatin1String("XFCE") || current == QLatin1String("X-Generic"))
        return ScreenSaverDesktop::XServer;
    static const QStringList others{"Cinnamon", "X-Cinnamon", "ENLIGHTENMENT", "DEEPIN", "Deepin", "deepin",
                                    "LXDE", "LXQt", "MATE"};
    if (current.startsWith(QLatin1String("GNOME")) || others.contains(current))
        return ScreenSaverDesktop::Other;
    // Its fallbacks. (An Xfce it tells by the root window's properties drives the X server, as a
    // session of no known desktop does.)
    if (!environment("KDE_FULL_SESSION").isEmpty())
        return ScreenSaverDesktop::Kde;
    if (!environment("GNOME_DESKTOP_SESSION_ID").isEmpty() || !environment("MATE_DESKTOP_SESSION_ID").isEmpty()
        || busNameOwned(QStringLiteral("org.gnome.SessionManager"))
        || environment("DESKTOP").startsWith(QLatin1String("Enlightenment"))
        || !environment("LXQT_SESSION_CONFIG").isEmpty())
        return ScreenSaverDesktop::Other;
    static const QStringList otherSessions{"gnome", "LXDE", "Lubuntu", "MATE"};
    return otherSessions.contains(environment("DESKTOP_SESSION")) ? ScreenSaverDesktop::Other : ScreenSaverDesktop::XServer;
}

} // namespace

LinuxDesktopSwitches::Runner LinuxDesktopSwitches::toolRunner()
{
    return [](const QString& program, const QStringList& arguments) {
        return runProcess(program, arguments, OutputChannels::Separate, {}, kToolTimeoutMs, kToolOutputBytes);
    };
}

LinuxDesktopSwitches::LinuxDesktopSwitches()
    : LinuxDesktopSwitches(toolRunner(), [](const QString& program, const QStringList& arguments) -> std::unique_ptr<RunningTool> {
          qint64 pid = 0;
          if (!startDetachedProcess(program, arguments, &pid) || pid <= 1)
              return nullptr;
          return std::make_unique<DetachedTool>(pid);
      })
{
}

LinuxDesktopSwitches::LinuxDesktopSwitches(Runner run, Starter start, Environment environment)
    : m_run(std::move(run)), m_start(std::move(start)), m_environment(std::move(environment))
{
    if (!m_environment)
        m_environment = [](const char* name) { return qEnvironmentVariable(name); };
}

LinuxDesktopSwitches::~LinuxDesktopSwitches() { releaseDisplaySleep(); }

std::optional<QByteArray> LinuxDesktopSwitches::runTool(const QString& program, const QStringList& arguments) const
{
    const ProcessResult result = m_run(program, arguments);
    if (!result.started || result.timedOut || result.crashed || result.outputTooLarge || result.exitCode != 0)
        return std::nullopt;
    return result.output;
}

std::optional<bool> LinuxDesktopSwitches::gnomeBoolean(const QString& schema, const QString& key) const
{
    const std::optional<QByteArray> output = runTool(kGsettings, {QStringLiteral("get"), schema, key});
    if (!output)
        return std::nullopt;
    const QByteArray value = output->trimmed();
    if (value == "true")
        return true;
    if (value == "false")
        return false;
    return std::nullopt;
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

std::optional<bool> LinuxDesktopSwitches::doNotDisturb()
{
    const std::optional<bool> banners = gnomeBoolean(kNotificationsSchema, kShowBanners);
    if (!banners)
        return std::nullopt;
    return !*banners;
}

bool LinuxDesktopSwitches::setDoNotDisturb(bool on)
{
    const QString banners = on ? QStringLiteral("false") : QStringLiteral("true");
    return runTool(kGsettings, {QStringLiteral("set"), kNotificationsSchema, kShowBanners, banners}).has_value();
}

bool LinuxDesktopSwitches::nightLightAvailable()
{
    // The test the night-shift program makes before it switches anything: the schema is there
    // only on GNOME.
    return runTool(kGsettings, {QStringLiteral("list-keys"), kNightLightSchema}).has_value();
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

bool LinuxDesktopSwitches::holdsIdleInhibitor(qint64 pid) const
{
    // One inhibitor a line: WHO UID USER PID COMM WHAT WHY MODE.
    const std::optional<QByteArray> output =
        runTool(kSystemdInhibit, {QStringLiteral("--list"), QStringLiteral("--no-pager"), QStringLiteral("--no-legend")});
    if (!output)
        return false;
    const QByteArray who = kInhibitorWho.toUtf8();
    const QByteArray process = QByteArray::number(pid);
    for (const QByteArray& line : output->split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || fields.first() != who || !fields.contains(process))
            continue;
        for (const QByteArray& field : fields)
            if (field.split(':').contains("idle"))
                return true;
    }
    return false;
}

bool LinuxDesktopSwitches::preventDisplaySleep()
{
    std::lock_guard lock(m_mutex);
    if (m_inhibitor && m_inhibitor->isRunning())
        return true;
    m_inhibitor.reset();
    // The inhibitor lasts while systemd-inhibit runs its command; the command ends with this
    // program, so a hold never outlives it.
    const QStringList arguments{QStringLiteral("--what=idle"),
                                QStringLiteral("--who=") + kInhibitorWho,
                                QStringLiteral("--why=PreventUserIdleDisplaySleep"),
                                QStringLiteral("--mode=block"),
                                kTail,
                                QStringLiteral("--pid=%1").arg(qint64(::getpid())),
                                QStringLiteral("-f"),
                                QStringLiteral("/dev/null")};
    std::unique_ptr<RunningTool> inhibitor = m_start(kSystemdInhibit, arguments);
    if (!inhibitor)
        return false;
    // Held only once logind lists the lock: a systemd-inhibit refused by logind or polkit (or with
    // no logind at all) ends at once, and one that neither ends nor shows up in time is let go.
    QElapsedTimer clock;
    clock.start();
    while (inhibitor->isRunning()) {
        if (holdsIdleInhibitor(inhibitor->pid())) {
            m_inhibitor = std::move(inhibitor);
            return true;
        }
        if (clock.elapsed() >= kToolTimeoutMs)
            break;
        QThread::msleep(kInhibitorPollMs);
    }
    inhibitor->stop();
    return false;
}

void LinuxDesktopSwitches::releaseDisplaySleep()
{
    std::lock_guard lock(m_mutex);
    if (m_inhibitor)
        m_inhibitor->stop();
    m_inhibitor.reset();
}

bool LinuxDesktopSwitches::displaySleepHoldAvailable()
{
    // The hold is logind's: it can be taken where logind lists its inhibitors.
    return runTool(kSystemdInhibit, {QStringLiteral("--list"), QStringLiteral("--no-pager"), QStringLiteral("--no-legend")})
        .has_value();
}

bool LinuxDesktopSwitches::screenSaverAvailable()
{
    // What "xdg-screensaver activate" would drive, asked as it asks (its "status" answers yes even
    // where "activate" cannot act).
    if (!runTool(kXdgScreensaver, {QStringLiteral("--version")}))
        return false;
    const std::optional<QByteArray> xscreensaver = runTool(kXscreensaverCommand, {QStringLiteral("-version")});
    if (xscreensaver && xscreensaver->contains("XScreenSaver"))
        return true;
    const auto busNameOwned = [this](const QString& name) {
        return runTool(kDbusSend, {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                                   QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                   QStringLiteral("org.freedesktop.DBus.GetNameOwner"), QStringLiteral("string:") + name})
            .has_value();
    };
    for (const char* service : {"org.gnome.ScreenSaver", "org.mate.ScreenSaver", "org.cinnamon.ScreenSaver"}) {
        if (busNameOwned(QString::fromLatin1(service)))
            return true;
    }
    switch (screenSaverDesktop(m_environment, busNameOwned)) {
    case ScreenSaverDesktop::Kde:
        return !m_environment("KDE_SESSION_VERSION").isEmpty() && busNameOwned(QStringLiteral("org.freedesktop.ScreenSaver"));
    case ScreenSaverDesktop::XServer:
        return !m_environment("DISPLAY").isEmpty() && runTool(kXset, {QStringLiteral("q")}).has_value();
    case ScreenSaverDesktop::Other:
        return false;
    }
    return false;
}

bool LinuxDesktopSwitches::startScreenSaver()
{
    return runTool(kXdgScreensaver, {QStringLiteral("activate")}).has_value();
}

void LinuxDesktopSwitches::relaunchApplication(const QString& /*name*/, const QString& /*bundleId*/)
{
    // Linux has no Finder and no Dock to relaunch.
}

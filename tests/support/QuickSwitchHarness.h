#pragma once

// The quick-action switches over a fixture home: the user's preference files under its
// Library/Preferences (this host's id "TESTHOST"), the program's settings file, and the desktop's
// tools replaced by a recording runner that answers as the test says, so nothing is started; the
// session's environment is the test's own map.

#include "Platform/DesktopSwitches.h"
#include "Platform/PreferenceDomains.h"
#include "RightView/QuickLink/Tool/QuickActionSwitches.h"
#include "support/TempHome.h"

#include <QDateTime>
#include <QMap>
#include <QStringList>
#include <QTimeZone>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <ostream>

inline void PrintTo(const QuickSwitchState& state, std::ostream* os)
{
    *os << (state.available ? "available, " : "unavailable, ") << (state.on ? (*state.on ? "on" : "off") : "no state");
}

// A tool started to keep running, as the fake runner starts it: running until stopped, or ended at
// once where its answer says it failed.
class FakeRunningTool final : public RunningTool
{
public:
    FakeRunningTool(qint64 pid, bool running) : m_pid(pid), m_running(std::make_shared<std::atomic<bool>>(running)) {}
    qint64 pid() const override { return m_pid; }
    bool isRunning() const override { return *m_running; }
    void stop() override { *m_running = false; }
    std::shared_ptr<std::atomic<bool>> runningFlag() const { return m_running; }

private:
    qint64 m_pid;
    std::shared_ptr<std::atomic<bool>> m_running;
};

// Records every tool the desktop switches run, with its arguments, and answers each from the table
// the test filled: by the whole call ("program arguments..."), else by "program argument-1", else
// by program, else as a tool that ran and printed nothing. A tool may be held until the test lets it go (a tool that hangs). Like logind, it lists
// an idle inhibitor ("systemd-inhibit --list") for every systemd-inhibit it started that still runs.
class FakeToolRunner
{
public:
    // "gsettings get org.gnome.desktop.notifications show-banners", "gsettings get",
    // "xdg-screensaver", ...: the program's file name and, optionally, its first or all arguments.
    void answer(const QString& call, const ProcessResult& result)
    {
        std::lock_guard lock(m_mutex);
        m_answers[call] = result;
    }
    static ProcessResult printed(const QByteArray& output)
    {
        ProcessResult result;
        result.started = true;
        result.exitCode = 0;
        result.output = output;
        return result;
    }
    // A tool that ran, said why on its output and ended with status 1.
    static ProcessResult failed(const QByteArray& output)
    {
        ProcessResult result = printed(output);
        result.exitCode = 1;
        return result;
    }
    static ProcessResult notStarted() { return ProcessResult(); }
    static ProcessResult late()
    {
        ProcessResult result;
        result.started = true;
        result.timedOut = true;
        result.crashed = true;
        return result;
    }

    void hold()
    {
        std::lock_guard lock(m_mutex);
        m_held = true;
    }
    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_held = false;
        }
        m_wake.notify_all();
    }

    // Every call as "program arguments..." joined by blanks, in order.
    QStringList calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    int count(const QString& prefix) const
    {
        std::lock_guard lock(m_mutex);
        int n = 0;
        for (const QString& call : m_calls)
            n += call.startsWith(prefix) ? 1 : 0;
        return n;
    }

    ProcessResult run(const QString& program, const QStringList& arguments)
    {
        std::unique_lock lock(m_mutex);
        m_calls.append((QStringList{program} + arguments).join(QLatin1Char(' ')));
        // A held tool hangs until the test lets it go, or for at most 3 s: a caller that waits for
        // it on the test's own thread is then caught by the test, not by the run's time-out.
        m_wake.wait_for(lock, std::chrono::seconds(3), [this] { return !m_held; });
        const QString name = program.section(QLatin1Char('/'), -1);
        const QString withArgument = arguments.isEmpty() ? name : name + QLatin1Char(' ') + arguments.first();
        const QString whole = (QStringList{name} + arguments).join(QLatin1Char(' '));
        if (m_answers.contains(whole))
            return m_answers.value(whole);
        if (m_answers.contains(withArgument))
            return m_answers.value(withArgument);
        if (withArgument == QLatin1String("systemd-inhibit --list"))
            return printed(inhibitorListLocked());
        if (m_answers.contains(name))
            return m_answers.value(name);
        return printed({});
    }

    // Starts the tool as its answer says: not at all, ended at once (it failed), or running.
    std::unique_ptr<RunningTool> start(const QString& program, const QStringList& arguments)
    {
        const ProcessResult result = run(program, arguments);
        if (!result.started)
            return nullptr;
        std::lock_guard lock(m_mutex);
        auto tool = std::make_unique<FakeRunningTool>(m_nextPid++, result.exitCode == 0 && !result.crashed);
        m_startedTools.append({program.section(QLatin1Char('/'), -1), tool->pid(), tool->runningFlag()});
        return tool;
    }

    // How many started tools of this name still run.
    int running(const QString& name) const
    {
        std::lock_guard lock(m_mutex);
        int n = 0;
        for (const Started& started : m_startedTools)
            n += started.name == name && *started.running ? 1 : 0;
        return n;
    }

private:
    struct Started {
        QString name;
        qint64 pid;
        std::shared_ptr<std::atomic<bool>> running;
    };

    QByteArray inhibitorListLocked() const
    {
        QByteArray list = "NetworkManager 0 root 612 NetworkManager sleep NetworkManager needs to turn off networks delay\n";
        for (const Started& started : m_startedTools)
            if (started.name == QLatin1String("systemd-inhibit") && *started.running)
                list += "Pomvex 1000 demo " + QByteArray::number(started.pid) + " systemd-inhibit idle PreventUserIdleDisplaySleep block\n";
        return list;
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    QMap<QString, ProcessResult> m_answers;
    QStringList m_calls;
    QList<Started> m_startedTools;
    qint64 m_nextPid = 4242;
    bool m_held = false;
};

struct QuickSwitchHarness {
    explicit QuickSwitchHarness(bool systemReadsDomains = true, int systemVersion = 1015)
        : preferences(home.path() + QStringLiteral("/Library/Preferences"), QStringLiteral("TESTHOST"),
                      systemReadsDomains),
          version(systemVersion)
    {
    }

    QuickActionSwitches::Services services()
    {
        QuickActionSwitches::Services s;
        s.preferences = &preferences;
        s.desktop = std::make_shared<LinuxDesktopSwitches>(
            [this](const QString& program, const QStringList& arguments) { return tools.run(program, arguments); },
            [this](const QString& program, const QStringList& arguments) { return tools.start(program, arguments); },
            [this](const char* name) { return environment.value(QString::fromLatin1(name)); });
        // The program's settings file, in its folder (the program makes both before it hands it out).
        s.settingsFile = [this] {
            home.makeDir(QStringLiteral("Library/Application Support/Pomvex"));
            return settingsPath();
        };
        s.startProgram = [this](const QString& program, const QStringList& arguments) {
            std::lock_guard lock(startedMutex);
            if (!programsStart)
                return false;
            started.append((QStringList{program} + arguments).join(QLatin1Char(' ')));
            return true;
        };
        s.glowsetPath = QStringLiteral("/opt/pomvex/Resources/glowset");
        s.systemVersion = [this] { return version; };
        s.now = [] { return QDateTime(QDate(2026, 3, 1), QTime(8, 5, 9, 250), QTimeZone::utc()); };
        return s;
    }

    QStringList startedPrograms()
    {
        std::lock_guard lock(startedMutex);
        return started;
    }

    QString settingsPath() const { return home.file(QStringLiteral("Library/Application Support/Pomvex/StringMessage.plist")); }
    QString preferenceFile(const QString& name) const { return home.file(QStringLiteral("Library/Preferences/") + name); }

    TempHome home;
    LinuxPreferenceDomains preferences;
    FakeToolRunner tools;
    // The session's environment the desktop switches see: none of this process's own.
    QMap<QString, QString> environment;
    int version;
    bool programsStart = true; // false: no program can be started
    std::mutex startedMutex;
    QStringList started;
};

#pragma once

// The quick-action switches over a fixture home: the user's preference files under its
// Library/Preferences (this host's id "TESTHOST"), the program's settings file, and the desktop's
// tools replaced by a recording runner that answers as the test says, so nothing is started.

#include "Platform/DesktopSwitches.h"
#include "Platform/PreferenceDomains.h"
#include "RightView/QuickLink/Tool/QuickActionSwitches.h"
#include "support/TempHome.h"

#include <QDateTime>
#include <QMap>
#include <QStringList>
#include <QTimeZone>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <unistd.h>

// Records every tool the desktop switches run, with its arguments, and answers each from the table
// the test filled: by "program argument-1", else by program, else as a tool that ran and printed
// nothing. A tool may be held until the test lets it go (a tool that hangs).
class FakeToolRunner
{
public:
    // "gsettings get", "bluetoothctl power", "xdg-screensaver", ...: the program's file name and,
    // optionally, its first argument.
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
        if (m_answers.contains(withArgument))
            return m_answers.value(withArgument);
        if (m_answers.contains(name))
            return m_answers.value(name);
        return printed({});
    }

    bool start(const QString& program, const QStringList& arguments, qint64* pid)
    {
        const ProcessResult result = run(program, arguments);
        if (pid)
            *pid = ::getpid(); // a process id no handle ever takes, so no signal is sent to anyone

        return result.started;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    QMap<QString, ProcessResult> m_answers;
    QStringList m_calls;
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
            [this](const QString& program, const QStringList& arguments, qint64* pid) {
                return tools.start(program, arguments, pid);
            });
        s.settingsFile = [this] { return settingsPath(); };
        s.startProgram = [this](const QString& program, const QStringList& arguments) {
            std::lock_guard lock(startedMutex);
            started.append((QStringList{program} + arguments).join(QLatin1Char(' ')));
            return true;
        };
        s.glowsetPath = QStringLiteral("/opt/pomvex/Resources/glowset");
        s.systemVersion = [this] { return version; };
        s.now = [] { return QDateTime(QDate(2026, 3, 1), QTime(8, 5, 9), QTimeZone::utc()); };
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
    int version;
    std::mutex startedMutex;
    QStringList started;
};

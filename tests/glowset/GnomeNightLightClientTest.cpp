/*
 * Checks the exact commands the client sends, by giving it a small shell script in place of the
 * desktop's settings tool. A test builds the script with a chosen probe status, passes its path to
 * a client, calls setStrength or setEnabled, and compares the script's log with the expected
 * lines. The first line is the client's list-keys probe, whose exit status decides whether any set
 * lines may follow. Each script has its own temporary folder, so logs never mix.
 */
#include "glowset/GnomeNightLightClient.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

const std::string kColor = "org.gnome.settings-daemon.plugins.color";

// A stand-in for the settings tool: it records each argument vector as one line, arguments ended
// by "|", prints noise on both streams, and answers the schema probe with probeStatus.
class StandInTool
{
public:
    explicit StandInTool(int probeStatus)
    {
        m_log = m_dir.path() + QStringLiteral("/calls");
        m_path = m_dir.path() + QStringLiteral("/gsettings");
        QFile script(m_path);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        // Quoting "$@" keeps arguments apart, so one containing a space still fills one field:
        // set, a and b are logged as "set|a|b|". Only list-keys ends with the chosen status; other
        // commands succeed.
        script.write(QStringLiteral("#!/bin/sh\n"
                                    "printf '%s|' \"$@\" >> '%1'\n"
                                    "echo >> '%1'\n"
                                    "echo noise; echo noise >&2\n"
                                    "[ \"$1\" = list-keys ] && exit %2\n"
                                    "exit 0\n")
                         .arg(m_log)
                         .arg(probeStatus)
                         .toUtf8());
        // The script must be closed before it is run, since Linux refuses to execute a file that
        // is open for writing.
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    std::string path() const { return m_path.toStdString(); }

    std::string calls() const
    {
        QFile log(m_log);
        // The log appears with the first call, so an empty result means the tool was never run.
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return log.readAll().toStdString();
    }

private:
    // The folder goes away with this object, so it must outlive the client's calls.
    QTemporaryDir m_dir;
    QString m_path;
    QString m_log;
};

} // namespace

TEST(GnomeNightLightClient, WritesTheKeysWithArgumentVectorsAndPrintsNothing)
{
    StandInTool tool(0);
    GnomeNightLightClient client(tool.path());

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const bool strengthTaken = client.setStrength(0.5f, true);
    const bool onTaken = client.setEnabled(true);
    const bool offTaken = client.setEnabled(false);
    // Both captures end before the checks, so that failure messages reach the real output.
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(strengthTaken);
    EXPECT_TRUE(onTaken);
    EXPECT_TRUE(offTaken);
    // The desktop is probed once, then each value is its own argument.
    EXPECT_EQ(tool.calls(), "list-keys|" + kColor + "|\n"
                            "set|" + kColor + "|night-light-temperature|4100|\n"
                            "set|" + kColor + "|night-light-enabled|true|\n"
                            "set|" + kColor + "|night-light-enabled|false|\n");
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
}

TEST(GnomeNightLightClient, StrengthToTemperature)
{
    const float inf = std::numeric_limits<float>::infinity();
    // The expected values fall in a straight line from 6500 at 0 to 1700 at 1: 6500 - 4800 * 0.25
    // = 5300.
    const struct {
        float strength;
        const char* kelvin;
    } cases[] = {
        {0.5f, "4100"}, {0.25f, "5300"}, {1.0f, "1700"},
        // Outside 0 to 1 the strength is held to the nearest end.
        {1.5f, "1700"}, {inf, "1700"}, {-0.2f, "6500"}, {-inf, "6500"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strength);
        // A new tool and client for each case leave one probe and one write in the log.
        StandInTool tool(0);
        GnomeNightLightClient client(tool.path());
        EXPECT_TRUE(client.setStrength(c.strength, true));
        EXPECT_EQ(tool.calls(), "list-keys|" + kColor + "|\n"
                                "set|" + kColor + "|night-light-temperature|" + c.kelvin + "|\n");
    }
}

TEST(GnomeNightLightClient, DoesNothingWithoutTheDesktop)
{
    // The tool is there but the color plugin's schema is not: probed once, nothing written.
    StandInTool noSchema(1);
    GnomeNightLightClient withoutSchema(noSchema.path());
    EXPECT_FALSE(withoutSchema.setStrength(0.5f, true));
    EXPECT_FALSE(withoutSchema.setEnabled(true));
    // Two refused calls but a single probe: the client remembers a failed answer too.
    EXPECT_EQ(noSchema.calls(), "list-keys|" + kColor + "|\n");

    // No tool at all.
    GnomeNightLightClient withoutTool("/nonexistent/gsettings");
    // A tool that cannot be started must give the same plain refusal as a missing schema.
    EXPECT_FALSE(withoutTool.setStrength(0.5f, true));
    EXPECT_FALSE(withoutTool.setEnabled(false));
}

TEST(GnomeNightLightClient, StrengthThatIsNotANumberWritesNoTemperature)
{
    StandInTool tool(0);
    GnomeNightLightClient client(tool.path());
    // NaN has no nearest end to be held to, so the call is refused. The client stays usable, and
    // the next setEnabled is written as usual.
    EXPECT_FALSE(client.setStrength(std::nanf(""), true));
    EXPECT_TRUE(client.setEnabled(true));
    EXPECT_EQ(tool.calls(), "list-keys|" + kColor + "|\n"
                            "set|" + kColor + "|night-light-enabled|true|\n");
}

/*
 * Checks how the default output's volume is read and set through command-line sound clients, with
 * shell scripts in place of the real ones. Each test puts scripts into the "bin" folder of a
 * temporary home and gives that folder to LinuxOutputVolume as its search path, so no sound server
 * is needed. Data comes back two ways: the script's canned output and exit status drive the parsed
 * volume, and the arguments it records show which command was run.
 */
#include "Platform/OutputVolume.h"
#include "support/TempHome.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Puts a stand-in sound client in the fixture's "bin": it writes its arguments, one a line, to
// "<name>.args" beside itself, prints `output` on its standard output and ends with `status`.
void installClient(const TempHome& home, const QString& name, const QByteArray& output, int status = 0)
{
    const QString data = home.writeFile(QStringLiteral("bin/%1.out").arg(name), output);
    // The canned output is printed from a file of its own, so its percent signs and line breaks
    // need no shell quoting; the file's path stands in single quotes and must not contain one. The
    // ">" empties the record on each run, so it holds the latest call's arguments alone.
    const QString script = home.writeFile(QStringLiteral("bin/%1").arg(name),
                                          "#!/bin/sh\n"
                                          "printf '%s\\n' \"$@\" > \"$0.args\"\n"
                                          "cat '" + data.toUtf8() + "'\n"
                                          "exit " + QByteArray::number(status) + "\n");
    // The script is started as a program, so it needs the owner's execute bit.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// An empty result means the client was not run: even a call without arguments would have recorded
// a line break.
QByteArray argumentsOf(const TempHome& home, const QString& name)
{
    return TempHome::readFileAt(home.file(QStringLiteral("bin/%1.args").arg(name)));
}

struct Sample {
    const char* what;
    QByteArray output;
    int status;
    // No value means that the volume must be unknown, which is not the same as a volume of 0.
    std::optional<float> volume;
};

void expectVolumes(const char* client, const std::vector<Sample>& samples)
{
    for (const Sample& sample : samples) {
        // A new home for each sample keeps the script and records of one sample out of the next.
        TempHome home;
        installClient(home, QString::fromLatin1(client), sample.output, sample.status);
        LinuxOutputVolume volume({home.file(QStringLiteral("bin"))});
        const std::optional<float> read = volume.defaultDeviceVolume();
        // Presence is compared before the number, so a silent output read as "unknown" fails here.
        // A failed assertion leaves this helper and skips the remaining samples, but the calling
        // test goes on.
        ASSERT_EQ(read.has_value(), sample.volume.has_value()) << client << ": " << sample.what;
        if (read) {
            EXPECT_NEAR(*read, *sample.volume, 0.0001) << client << ": " << sample.what;
        }
        EXPECT_EQ(volume.hasDefaultDevice(), sample.volume.has_value()) << client << ": " << sample.what;
    }
}

} // namespace

// What the PipeWire client answers to "get-volume @DEFAULT_AUDIO_SINK@".
TEST(LinuxOutputVolume, ReadsThePipeWireClientsAnswer)
{
    expectVolumes("wpctl", {
        {"a volume", "Volume: 0.40\n", 0, 0.40f},
        {"muted", "Volume: 0.40 [MUTED]\n", 0, 0.40f},
        {"silent", "Volume: 0.00\n", 0, 0.0f},
        {"full", "Volume: 1.00\n", 0, 1.0f},
        {"above full", "Volume: 1.53\n", 0, 1.53f},
        {"no default output", "", 1, std::nullopt},
        {"no volume in the answer", "\n", 0, std::nullopt},
    });

    TempHome home;
    // The homes used by expectVolumes are local to it, so the arguments of a read are checked with
    // a client installed here.
    installClient(home, QStringLiteral("wpctl"), "Volume: 0.40\n");
    LinuxOutputVolume volume({home.file(QStringLiteral("bin"))});
    volume.defaultDeviceVolume();
    EXPECT_EQ(argumentsOf(home, QStringLiteral("wpctl")), "get-volume\n@DEFAULT_AUDIO_SINK@\n");
}

// What the PulseAudio client answers to "get-sink-volume @DEFAULT_SINK@": one part per channel,
// read as the channels' mean.
TEST(LinuxOutputVolume, ReadsThePulseAudioClientsAnswerAsTheChannelsMean)
{
    // The unbalanced sample tells a mean from a single channel: (30% + 50%) / 2 gives 0.40, while
    // the first channel alone would give 0.30. The decimal comma sample must not upset the split
    // into channels, although commas separate those too.
    expectVolumes("pactl", {
        {"stereo",
         "Volume: front-left: 26214 /  40% / -23.88 dB,   front-right: 26214 /  40% / -23.88 dB\n"
         "        balance 0.00\n",
         0, 0.40f},
        {"mono", "Volume: mono: 65536 / 100% / 0.00 dB\n        balance 0.00\n", 0, 1.0f},
        {"unbalanced",
         "Volume: front-left: 19661 /  30% / -31.37 dB,   front-right: 32768 /  50% / -18.06 dB\n"
         "        balance 0.40\n",
         0, 0.40f},
        {"silent",
         "Volume: front-left: 0 /   0% / -inf dB,   front-right: 0 /   0% / -inf dB\n        balance 0.00\n", 0,
         0.0f},
        {"above full",
         "Volume: front-left: 98304 / 150% / 10.57 dB,   front-right: 98304 / 150% / 10.57 dB\n"
         "        balance 0.00\n",
         0, 1.5f},
        {"decimal comma in the decibels",
         "Volume: front-left: 26214 /  40% / -23,88 dB,   front-right: 26214 /  40% / -23,88 dB\n"
         "        balance 0,00\n",
         0, 0.40f},
        {"no sound server", "", 1, std::nullopt},
        {"no percentages", "Volume: \n", 0, std::nullopt},
    });
}

// The setters name the default output and give the volume as a percentage with a point, whatever
// the locale; the PipeWire client is taken when both are there.
TEST(LinuxOutputVolume, SetsThroughThePipeWireClientFirstWithArgumentVectors)
{
    TempHome home;
    installClient(home, QStringLiteral("pactl"), "");
    installClient(home, QStringLiteral("wpctl"), "");
    LinuxOutputVolume volume({home.file(QStringLiteral("bin"))});
    // 0.255 times 100 is 25.5, written with two decimals as "25.50%"; rounding to whole percents
    // would show here.
    EXPECT_TRUE(volume.setDefaultDeviceVolume(0.255f));
    EXPECT_EQ(argumentsOf(home, QStringLiteral("wpctl")), "set-volume\n@DEFAULT_AUDIO_SINK@\n25.50%\n");
    EXPECT_TRUE(volume.setDefaultDeviceMute(true));
    EXPECT_EQ(argumentsOf(home, QStringLiteral("wpctl")), "set-mute\n@DEFAULT_AUDIO_SINK@\n1\n");
    // Still empty after both setters, so the second client was not called in addition to the
    // first.
    EXPECT_EQ(argumentsOf(home, QStringLiteral("pactl")), "");

    // A separate home without wpctl makes pactl the one client to be found.
    TempHome pulseOnly;
    installClient(pulseOnly, QStringLiteral("pactl"), "");
    LinuxOutputVolume pulse({pulseOnly.file(QStringLiteral("bin"))});
    EXPECT_TRUE(pulse.setDefaultDeviceVolume(1.0f));
    EXPECT_EQ(argumentsOf(pulseOnly, QStringLiteral("pactl")), "set-sink-volume\n@DEFAULT_SINK@\n100.00%\n");
    EXPECT_TRUE(pulse.setDefaultDeviceMute(false));
    EXPECT_EQ(argumentsOf(pulseOnly, QStringLiteral("pactl")), "set-sink-mute\n@DEFAULT_SINK@\n0\n");

    // A client that fails says so, and without a client nothing is set.
    TempHome failing;
    installClient(failing, QStringLiteral("pactl"), "", 1);
    EXPECT_FALSE(LinuxOutputVolume({failing.file(QStringLiteral("bin"))}).setDefaultDeviceVolume(0.5f));
    // No "bin" folder is made in this home, so the search path names a folder that does not exist.
    TempHome none;
    LinuxOutputVolume noClient({none.file(QStringLiteral("bin"))});
    EXPECT_FALSE(noClient.hasDefaultDevice());
    EXPECT_FALSE(noClient.setDefaultDeviceMute(true));
}

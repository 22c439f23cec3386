/*
 * Reads and sets the default sound output's volume and mute by running a command-line client,
 * wpctl or pactl. Each call looks for the client afresh in the given folders, runs it once with a
 * time and output limit, and turns its exit and text into the answer. No client, a failed run or
 * text without a volume gives nullopt or false.
 */
#include "Platform/OutputVolume.h"

#include "Platform/ProcessRunner.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

constexpr int kClientTimeoutMs = 2000;
// A client's answer is a line; one that writes more is stopped.
constexpr qint64 kClientOutputBytes = 4096;

struct Client {
    enum Kind { None, Wpctl, Pactl } kind = None;
    QString program;
};

// A wpctl in any folder wins over a pactl in an earlier one, hence the two passes: with pactl in
// the first folder and wpctl in the second, the answer is wpctl. Without either, kind stays None.
Client soundClient(const QStringList& folders)
{
    for (const QString& dir : folders) {
        const QString wpctl = dir + QStringLiteral("/wpctl");
        if (QFileInfo(wpctl).isExecutable())
            return {Client::Wpctl, wpctl};
    }
    for (const QString& dir : folders) {
        const QString pactl = dir + QStringLiteral("/pactl");
        if (QFileInfo(pactl).isExecutable())
            return {Client::Pactl, pactl};
    }
    return {};
}

ProcessResult runClient(const Client& client, const QStringList& arguments)
{
    return runProcess(client.program, arguments, OutputChannels::Separate, {}, kClientTimeoutMs, kClientOutputBytes);
}

// The exit code counts only when the client started and ended by itself in time.
bool succeeded(const ProcessResult& result) { return result.started && !result.timedOut && !result.crashed && result.exitCode == 0; }

} // namespace

LinuxOutputVolume::LinuxOutputVolume(QStringList clientFolders) : m_clientFolders(std::move(clientFolders)) {}

// Answered by reading the volume, so it costs a client run and may wait until the timeout.
bool LinuxOutputVolume::hasDefaultDevice() { return defaultDeviceVolume().has_value(); }

std::optional<float> LinuxOutputVolume::defaultDeviceVolume()
{
    const Client client = soundClient(m_clientFolders);
    if (client.kind == Client::Wpctl) {
        // "Volume: 0.40" or "Volume: 0.40 [MUTED]"
        const ProcessResult result = runClient(client, {QStringLiteral("get-volume"), QStringLiteral("@DEFAULT_AUDIO_SINK@")});
        if (!succeeded(result))
            return std::nullopt;
        static const QRegularExpression volume(QStringLiteral("Volume:\\s*([0-9]+(?:\\.[0-9]+)?)"));
        const QRegularExpressionMatch match = volume.match(QString::fromUtf8(result.output));
        if (!match.hasMatch())
            return std::nullopt;
        // A muted device still answers its set level: "Volume: 0.40 [MUTED]" gives 0.4.
        return match.captured(1).toFloat();
    }
    if (client.kind == Client::Pactl) {
        // "Volume: front-left: 26214 /  40% / -23.88 dB,   front-right: ..."
        const ProcessResult result = runClient(client, {QStringLiteral("get-sink-volume"), QStringLiteral("@DEFAULT_SINK@")});
        if (!succeeded(result))
            return std::nullopt;
        static const QRegularExpression percent(QStringLiteral("([0-9]+)%"));
        QRegularExpressionMatchIterator it = percent.globalMatch(QString::fromUtf8(result.output));
        int count = 0;
        double sum = 0;
        while (it.hasNext()) {
            sum += it.next().captured(1).toDouble();
            ++count;
        }
        if (count == 0)
            return std::nullopt;
        // The channels are averaged: 40% and 60% give 100 / 2 / 100 = 0.5.
        return float(sum / count / 100.0);
    }
    return std::nullopt;
}

bool LinuxOutputVolume::setDefaultDeviceVolume(float volume)
{
    const Client client = soundClient(m_clientFolders);
    // 0.4 becomes "40.00%"; nothing is clamped here, so 1.5 asks for "150.00%".
    const QString percent = QString::number(double(volume) * 100.0, 'f', 2) + QLatin1Char('%'); // C locale
    if (client.kind == Client::Wpctl)
        return succeeded(runClient(client, {QStringLiteral("set-volume"), QStringLiteral("@DEFAULT_AUDIO_SINK@"), percent}));
    if (client.kind == Client::Pactl)
        return succeeded(runClient(client, {QStringLiteral("set-sink-volume"), QStringLiteral("@DEFAULT_SINK@"), percent}));
    return false;
}

bool LinuxOutputVolume::setDefaultDeviceMute(bool mute)
{
    const Client client = soundClient(m_clientFolders);
    // An explicit 1 or 0 sets the state rather than toggling it, so repeating a call keeps the
    // same state.
    const QString flag = mute ? QStringLiteral("1") : QStringLiteral("0");
    if (client.kind == Client::Wpctl)
        return succeeded(runClient(client, {QStringLiteral("set-mute"), QStringLiteral("@DEFAULT_AUDIO_SINK@"), flag}));
    if (client.kind == Client::Pactl)
        return succeeded(runClient(client, {QStringLiteral("set-sink-mute"), QStringLiteral("@DEFAULT_SINK@"), flag}));
    return false;
}

#pragma once

#include <QStringList>
#include <optional>

// The default sound output's volume and mute switch. The Linux backend asks the sound server
// through its command-line clients with argument vectors: "wpctl" (PipeWire) where it is
// installed, else "pactl" (PulseAudio, or PipeWire's PulseAudio service); each call waits at most
// 2 s, and a client that writes more than a few KiB is stopped and counts as failed. Without
// either, or without a default output, there is no device: reads give nothing and nothing is set.
// Any thread but the main thread (a call waits for the client).
class OutputVolume
{
public:
    virtual ~OutputVolume() = default;

    virtual bool hasDefaultDevice() = 0;
    // The volume 0 to 1; nothing without a device or when it cannot be read.
    virtual std::optional<float> defaultDeviceVolume() = 0;
    // Each answers whether the setting was made.
    virtual bool setDefaultDeviceVolume(float volume) = 0;
    virtual bool setDefaultDeviceMute(bool mute) = 0;
};

class LinuxOutputVolume : public OutputVolume
{
public:
    // The folders the clients are looked for in, in order.
    explicit LinuxOutputVolume(QStringList clientFolders = {QStringLiteral("/usr/bin"), QStringLiteral("/bin"),
                                                            QStringLiteral("/usr/local/bin")});

    bool hasDefaultDevice() override;
    std::optional<float> defaultDeviceVolume() override;
    bool setDefaultDeviceVolume(float volume) override;
    bool setDefaultDeviceMute(bool mute) override;

private:
    QStringList m_clientFolders;
};

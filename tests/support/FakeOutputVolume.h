/*
 * Keeps the device's state in public fields that a test presets and reads back, while the setters
 * change them and log what took effect. The lock covers the methods but not direct access to the
 * fields, so a test touches those when no other thread is calling.
 */
#pragma once

#include "Platform/OutputVolume.h"

#include <QStringList>
#include <mutex>

// A sound output that records what is set on it, handed to what a test builds.
class FakeOutputVolume : public OutputVolume
{
public:
    bool device = true;
    bool volumeSettable = true;
    bool muteSettable = true;
    float volume = 0.5f;
    bool muted = false;

    QStringList calls() const { std::lock_guard l(m_lock); return m_calls; }

    bool hasDefaultDevice() override { std::lock_guard l(m_lock); return device; }
    std::optional<float> defaultDeviceVolume() override
    {
        std::lock_guard l(m_lock);
        if (!device)
            return std::nullopt;
        return volume;
    }
    bool setDefaultDeviceVolume(float v) override
    {
        std::lock_guard l(m_lock);
        // A refused call changes neither the volume nor the log.
        if (!device || !volumeSettable)
            return false;
        volume = v;
        // The value is stored unclamped; 0.5 is logged as "volume 0.5".
        m_calls.append(QStringLiteral("volume %1").arg(double(v)));
        return true;
    }
    bool setDefaultDeviceMute(bool mute) override
    {
        std::lock_guard l(m_lock);
        if (!device || !muteSettable)
            return false;
        muted = mute;
        m_calls.append(mute ? QStringLiteral("mute") : QStringLiteral("unmute"));
        return true;
    }

private:
    mutable std::mutex m_lock;
    QStringList m_calls;
};

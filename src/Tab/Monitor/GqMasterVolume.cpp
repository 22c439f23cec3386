/*
 * Reads and sets the default output's volume between 0 and 1, with mute standing in for near
 * silence.
 */
#include "Tab/Monitor/GqMasterVolume.h"

#include "Platform/OutputVolume.h"

#include <optional>

double GqMasterVolume::getMasterVolume(OutputVolume& output)
{
    const std::optional<float> volume = output.defaultDeviceVolume();
    // No volume and one out of range both read as 0.
    if (!volume || *volume < 0.0f || *volume > 1.0f)
        return 0;
    return double(*volume);
}

void GqMasterVolume::setMasterVolume(OutputVolume& output, double volume)
{
    if (volume < 0 || volume > 1)
        return;
    if (!output.hasDefaultDevice())
        return;
    // 0.0005 only mutes; the device's volume is not changed.
    if (volume < 0.001) {
        output.setDefaultDeviceMute(true);
        return;
    }
    // Unmutes only once the new volume is set.
    if (output.setDefaultDeviceVolume(float(volume)))
        output.setDefaultDeviceMute(false);
}

double GqMasterVolume::percentShown(double volume)
{
    const double percent = volume * 100;
    // 0.004 is 0.4 per cent and shows as 0.
    return percent < 1 ? 0 : percent;
}

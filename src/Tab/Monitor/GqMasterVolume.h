#pragma once

class OutputVolume;

// The default output's main volume as the volume pop-over reads and sets it. Calls wait for the
// sound server: never on the main thread.
namespace GqMasterVolume {

// 0 to 1; 0 without a device, when the volume cannot be read, or when it lies outside 0..1. The
// mute switch is not consulted.
double getMasterVolume(OutputVolume& output);

// Nothing outside 0..1 or without a device. Below 0.001 the output is muted and its volume kept;
// from 0.001 on the volume is set and, when that took, the output is un-muted (so 0.001 is
// silent but not muted).
void setMasterVolume(OutputVolume& output, double volume);

// The slider's and the button's figure for a volume: per cent, 0 below 1.
double percentShown(double volume);

} // namespace GqMasterVolume

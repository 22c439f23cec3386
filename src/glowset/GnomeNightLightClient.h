#pragma once

#include "glowset/BlueLightClient.h"

#include <string>
#include <vector>

// Drives the night light of a GNOME desktop through its settings tool: the keys
// "night-light-enabled" and "night-light-temperature" of "org.gnome.settings-daemon.plugins.color".
// Where the tool or that schema is missing (no GNOME), every call does nothing and answers false.
//
// The tool is always started with an argument vector and with its three standard streams on
// /dev/null, so nothing it prints reaches our own output. Whether the desktop is reachable is asked
// once, on the first call, so a client that is never used starts no process.
class GnomeNightLightClient : public BlueLightClient
{
public:
    static constexpr const char* kDefaultToolPath = "/usr/bin/gsettings";
    static constexpr const char* kSchema = "org.gnome.settings-daemon.plugins.color";

    // GNOME keeps the night light's colour as a temperature in kelvin. Strength 0 is daylight white
    // (no visible tint), strength 1 the warmest; in between the temperature falls linearly, so
    // 0.5 gives 4100 K. Strengths below 0 or above 1 are held to that range.
    static constexpr int kNeutralKelvin = 6500;
    static constexpr int kWarmestKelvin = 1700;

    // toolPath is the settings tool to run; tests hand in a stand-in.
    explicit GnomeNightLightClient(std::string toolPath = kDefaultToolPath);

    // GNOME's settings have no preview state, so the temperature is stored whether or not commit is
    // set. A strength that is not a number names no temperature and is not written.
    bool setStrength(float strength, bool commit) override;
    bool setEnabled(bool enabled) override;

private:
    bool isReachable();
    // Runs the tool with these arguments and waits for it; true when it ended with status 0.
    bool runTool(const std::vector<std::string>& arguments) const;

    std::string m_toolPath;
    enum class Reach { Unknown, Yes, No } m_reach = Reach::Unknown;
};

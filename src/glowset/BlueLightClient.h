#pragma once

// The display's night-shift colour filter. One client serves one run of the night-shift program.
// Kept free of Qt so the small command-line program needs no framework beyond the C++ library.
class BlueLightClient
{
public:
    virtual ~BlueLightClient() = default;

    // Sets the filter's strength, 0 (no tint) to 1 (warmest). Values outside that range and values
    // that are not a number are passed as they come; each backend decides what it makes of them.
    // commit asks for the value to be kept rather than only previewed. Answers whether the desktop
    // took the value; callers may ignore it.
    virtual bool setStrength(float strength, bool commit) = 0;

    // Switches the filter on or off. Answers whether the desktop took the change.
    virtual bool setEnabled(bool enabled) = 0;
};

#pragma once

#include "glowset/BlueLightClient.h"

#include <ostream>
#include <vector>

// One call the night-shift program made on its client.
struct BlueLightCall {
    enum Kind { Strength, Enabled } kind;
    float strength = 0.0f; // setStrength's value
    bool flag = false;     // setStrength's commit, or setEnabled's switch

    static BlueLightCall strengthCall(float strength, bool commit) { return {Strength, strength, commit}; }
    static BlueLightCall enabledCall(bool enabled) { return {Enabled, 0.0f, enabled}; }
};

inline std::ostream& operator<<(std::ostream& out, const BlueLightCall& call)
{
    if (call.kind == BlueLightCall::Strength)
        return out << "setStrength(" << call.strength << ", " << (call.flag ? "commit" : "no commit") << ")";
    return out << "setEnabled(" << (call.flag ? "true" : "false") << ")";
}

// Records every call in order and answers true.
class RecordingBlueLightClient : public BlueLightClient
{
public:
    bool setStrength(float strength, bool commit) override
    {
        calls.push_back(BlueLightCall::strengthCall(strength, commit));
        return true;
    }
    bool setEnabled(bool enabled) override
    {
        calls.push_back(BlueLightCall::enabledCall(enabled));
        return true;
    }

    std::vector<BlueLightCall> calls;
};

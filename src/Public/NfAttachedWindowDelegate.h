#pragma once

// Told by an NfAttachedWindow that it lost the keyboard focus, so its owner can close it.
class NfAttachedWindowDelegate
{
public:
    virtual ~NfAttachedWindowDelegate() = default;
    virtual void closeMattachedWindow() = 0;
};

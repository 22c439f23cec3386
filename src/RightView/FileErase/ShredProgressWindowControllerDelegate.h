#pragma once

// What the shred window tells the shredder page: the user confirmed the erase, pressed stop, or
// asked for the log of a failed run.
class ShredProgressWindowControllerDelegate
{
public:
    virtual ~ShredProgressWindowControllerDelegate() = default;
    virtual void doDeleteButtonClick() = 0;
    virtual void cancelShred() = 0;
    virtual void viewLog() = 0;
};

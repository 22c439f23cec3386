#pragma once

// Told by the large-file deletion's progress window of its stop button and of its end.
class ProgressWindowControllerDelegate
{
public:
    virtual ~ProgressWindowControllerDelegate() = default;
    virtual void stopRemove() = 0;
    virtual void removeEnd() = 0;
};

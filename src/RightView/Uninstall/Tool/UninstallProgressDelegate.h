#pragma once

// What the progress window of an uninstall tells the window that started it: the user closed the
// result (its OK button or its close box). Main thread.
class UninstallProgressDelegate
{
public:
    virtual ~UninstallProgressDelegate() = default;
    virtual void uninstallEnd() = 0;
};

#pragma once

#include <QString>

// What the duplicate screen asks of its page: which of its three views to show.
class SameFileDeleteViewControllerDelegate
{
public:
    virtual ~SameFileDeleteViewControllerDelegate() = default;
    virtual void changeToProgressView() = 0;
    virtual void changeToDetailView() = 0;
    virtual void backButtonAction() = 0;
    virtual void pereviewFileWithFileNodePath(const QString&) {}
};

#pragma once

#include "RightView/PageViewController.h"

// The file shredder (page 6). Navigation may leave it from its set-up on, except while its
// erase window is open.
// The page's view is empty for now.
class FileShareController : public PageViewController
{
public:
    int getViewID() override;
    bool isCanClick() override;

protected:
    void viewDidLoad() override;

private:
    bool m_isCanClick = false;
};

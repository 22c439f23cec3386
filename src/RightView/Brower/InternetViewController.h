#pragma once

#include "RightView/PageViewController.h"

// The browser cleaner (page 3). Navigation may leave it from its set-up on, except while a
// browser clean runs; asking does no work.
// The page's view is empty for now.
class InternetViewController : public PageViewController
{
public:
    int getViewID() override;
    bool isCanClick() override;

protected:
    void viewDidLoad() override;

private:
    bool m_isCanClick = false;
};

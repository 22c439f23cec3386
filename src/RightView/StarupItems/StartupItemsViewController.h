#pragma once

#include "RightView/PageViewController.h"

// The startup-items page (page 7). Navigation may always leave it.
// The page's view is empty for now.
class StartupItemsViewController : public PageViewController
{
public:
    int getViewID() override;
    bool isCanClick() override;
};

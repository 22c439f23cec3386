#pragma once

#include "RightView/PageViewController.h"

// The uninstaller (page 2). It never holds the user on it.
// The page's view is empty for now.
class UninstallViewController : public PageViewController
{
public:
    int getViewID() override;
    bool isCanClick() override;
};

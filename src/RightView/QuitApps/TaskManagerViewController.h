#pragma once

#include "RightView/PageViewController.h"

// The process manager (page 1). It never holds the user on it.
// The page's view is empty for now.
class TaskManagerViewController : public PageViewController
{
public:
    int getViewID() override;
    bool isCanClick() override;
};

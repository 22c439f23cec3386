#pragma once

#include "Public/AppServices.h"
#include "RightView/PageViewController.h"

// The process manager (page 1). It never holds the user on it.
// The page's view is empty for now.
class TaskManagerViewController : public PageViewController
{
public:
    explicit TaskManagerViewController(const AppServices& /*app*/) {}

    int getViewID() override;
    bool isCanClick() override;
};

#pragma once

#include "RightView/PageViewController.h"

// The large-file finder (page 5). It never holds the user on it.
// The page's view is empty for now.
class LagFileViewController : public PageViewController
{
public:
    int getViewID() override;
    bool isCanClick() override;
};

#pragma once

#include "RightView/PageViewController.h"

// The duplicate-file finder (page 4). Navigation may leave it once it is set up.
// The page's view is empty for now.
class DuplicateViewController : public PageViewController
{
public:
    int getViewID() override;
    bool isCanClick() override;

protected:
    void viewDidLoad() override;

private:
    bool m_isCanClick = false;
};

#pragma once

#include "RightView/PageViewController.h"

// The junk cleaner, the home page (page 0). Navigation may leave it from its set-up on, except
// while a clean runs.
// The page's view is empty for now.
class CleanJunkerViewController : public PageViewController
{
public:
    int getViewID() override;
    bool isCanClick() override;

protected:
    void viewDidLoad() override;

private:
    bool m_isCanClick = false;
};

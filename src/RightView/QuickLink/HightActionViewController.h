#pragma once

#include "Public/AppServices.h"
#include "RightView/PageViewController.h"

// The quick-actions page (page 9). Navigation may leave it once it is set up. The page's switches
// are not built yet: its view is empty for now. It follows the desktop's appearance changes itself
// (NotificationCenter::themeChanged).
class HightActionViewController : public PageViewController
{
public:
    explicit HightActionViewController(const AppServices& app);
    ~HightActionViewController() override;

    int getViewID() override;
    bool isCanClick() override;

    // The desktop's appearance changed: the page keeps its own light look (light palette, black
    // texts) whatever the desktop's appearance is. Main thread.
    virtual void changeDarkModeBut();

protected:
    void viewDidLoad() override;

private:
    bool m_isCanClick = false;
    int m_themeObserver = 0;
};

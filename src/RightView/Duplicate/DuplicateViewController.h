#pragma once

#include "Public/AppServices.h"

#include "RightView/Duplicate/SameFileDeleteViewController.h"
#include "RightView/Duplicate/SameFileDeleteViewControllerDelegate.h"
#include "RightView/PageViewController.h"

#include <memory>

// The duplicate-file finder (page 4): hosts the duplicate screen and shows one of its three views
// (start, progress, result) over the whole page. Navigation may always leave it.
class DuplicateViewController : public PageViewController, public SameFileDeleteViewControllerDelegate
{
public:
    // The page over the program's services.
    explicit DuplicateViewController(const AppServices& app);
    explicit DuplicateViewController(SameFileDeleteViewController::Services services);
    ~DuplicateViewController() override;

    int getViewID() override;
    bool isCanClick() override;

    void changeToProgressView() override;
    void changeToDetailView() override;
    void backButtonAction() override;

    SameFileDeleteViewController* sameFileDeleteVC() const { return m_sameFileDeleteVC.get(); }
    // The view shown now.
    QWidget* shownView() const;

protected:
    void loadView(QWidget* view) override;
    void viewDidLoad() override;

private:
    void show(QWidget* which);

    SameFileDeleteViewController::Services m_services;
    std::unique_ptr<SameFileDeleteViewController> m_sameFileDeleteVC;
    bool m_isCanClick = false;
};

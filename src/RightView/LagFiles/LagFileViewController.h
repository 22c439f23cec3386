#pragma once

#include "Public/AppServices.h"

#include "RightView/LagFiles/ListFileViewController.h"
#include "RightView/LagFiles/ListFileViewControllerDelagate.h"
#include "RightView/PageViewController.h"

#include <memory>

// The large-file finder (page 5): hosts the large-file screen and shows its start view or its list
// view over the whole page. It never holds the user on it.
class LagFileViewController : public PageViewController, public ListFileViewControllerDelagate
{
public:
    // The page over the program's services.
    explicit LagFileViewController(const AppServices& app);
    explicit LagFileViewController(ListFileViewController::Services services);
    ~LagFileViewController() override;

    int getViewID() override;
    bool isCanClick() override;

    void showDetailPage() override;
    void listFileBackButtonAction() override;

    ListFileViewController* listFileVC() const { return m_listFileVC.get(); }
    // The view shown now.
    QWidget* shownView() const;

protected:
    void loadView(QWidget* view) override;

private:
    void show(QWidget* which);

    ListFileViewController::Services m_services;
    std::unique_ptr<ListFileViewController> m_listFileVC;
};

#pragma once

// Told by the large-file screen when it swaps its views.
class ListFileViewControllerDelagate
{
public:
    virtual ~ListFileViewControllerDelagate() = default;
    virtual void showDetailPage() = 0;
    virtual void listFileBackButtonAction() = 0;
};

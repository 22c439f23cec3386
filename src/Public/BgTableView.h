#pragma once

#include "Public/CustomTableView.h"

// The second list table of the pages; it looks and behaves as CustomTableView does.
class BgTableView : public CustomTableView
{
    Q_OBJECT
public:
    using CustomTableView::CustomTableView;
};

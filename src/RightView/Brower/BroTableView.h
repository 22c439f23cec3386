#pragma once

#include "Public/CustomTableView.h"

// A list of the browser page: no header, no platform highlight, rows painted near-white and the
// row rowNum in the list selection colour (-1 highlights none), as CustomTableView paints them.
class BroTableView : public CustomTableView
{
    Q_OBJECT
public:
    explicit BroTableView(QWidget* parent = nullptr);
};

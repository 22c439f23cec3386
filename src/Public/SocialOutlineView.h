#pragma once

#include "Public/ListOutlineView.h"

// The outline list that keeps its own header as it was laid out and highlights one row (rowNum,
// from 0). Selecting or deselecting repaints it.
class SocialOutlineView : public ListOutlineView
{
    Q_OBJECT
public:
    explicit SocialOutlineView(QWidget* parent = nullptr);

protected:
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
};

#pragma once

#include "Public/SortSelectBgView.h"

#include <QWidget>
#include <functional>

// The format dialog's type menu: four rows, "ExFAT", "MS-DOS FAT32", "Mac OS扩展" and "APFS"
// (rows 0 to 3). Tells its owner when the pointer enters or leaves it and which row was clicked.
class FormatTypeViewController : public QWidget, public SortSelectBgViewDelegate
{
    Q_OBJECT

public:
    explicit FormatTypeViewController(QWidget* parent = nullptr);

    std::function<void(bool exited)> mouseEixtView;
    std::function<void(int row)> selectFormatbyType;

    void selectSortType(SortSelectBgView* view) override;
    SortSelectBgView* row(int index) const { return m_rows.value(index); }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QList<SortSelectBgView*> m_rows;
};

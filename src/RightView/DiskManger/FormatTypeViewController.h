#pragma once

#include "Public/SortSelectBgView.h"

#include <QWidget>
#include <functional>

// The format dialog's type menu: a row for each type offered, of "ExFAT", "MS-DOS FAT32",
// "Mac OS扩展" and "APFS" (types 0 to 3, each row's identifier its type's). Tells its owner when the
// pointer enters or leaves it and which type was clicked.
class FormatTypeViewController : public QWidget, public SortSelectBgViewDelegate
{
    Q_OBJECT

public:
    // types: the offered types' places in formatTypes(); every type when not given.
    explicit FormatTypeViewController(QList<int> types = {0, 1, 2, 3}, QWidget* parent = nullptr);

    std::function<void(bool exited)> mouseEixtView;
    std::function<void(int type)> selectFormatbyType;

    void selectSortType(SortSelectBgView* view) override;
    SortSelectBgView* row(int index) const { return m_rows.value(index); }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QList<SortSelectBgView*> m_rows;
};

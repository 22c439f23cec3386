/*
 * Builds a column of clickable rows and reports clicks and pointer crossings through two
 * callbacks. Each row keeps its type number as its object name, and selectSortType() reads it back
 * from there.
 */
#include "RightView/DiskManger/FormatTypeViewController.h"

#include "RightView/DiskManger/Tool/DiskPageModel.h"

#include <QLabel>

FormatTypeViewController::FormatTypeViewController(QList<int> types, QWidget* parent) : QWidget(parent)
{
    const QList<FormatType>& all = formatTypes();
    // Numbers outside formatTypes() go first, since all.at() must not get them and the height
    // counts the rows left: two types give 30 * 2 + 8 = 68.
    types.removeIf([&all](int type) { return type < 0 || type >= all.size(); });
    setFixedSize(140, 30 * int(types.size()) + 8);
    for (int i = 0; i < types.size(); ++i) {
        auto* row = new SortSelectBgView(this);
        row->setObjectName(QString::number(types.at(i)));
        row->setGeometry(4, 4 + 30 * i, 132, 30);
        row->setDelegate(this);
        auto* label = new QLabel(all.at(types.at(i)).shown, row);
        label->setTextFormat(Qt::PlainText);
        // Lets a click on the text reach the row beneath.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setGeometry(12, 0, 120, 30);
        m_rows.append(row);
    }
}

void FormatTypeViewController::selectSortType(SortSelectBgView* view)
{
    if (selectFormatbyType)
        selectFormatbyType(view->objectName().toInt());
}

void FormatTypeViewController::enterEvent(QEnterEvent*)
{
    if (mouseEixtView)
        mouseEixtView(false);
}

void FormatTypeViewController::leaveEvent(QEvent*)
{
    if (mouseEixtView)
        mouseEixtView(true);
}

#pragma once

#include <QtGlobal>

// What an overview row of the junk cleaner tells its page: the row's check box or detail button was
// clicked. The row passes its tag, the index of its junk category.
class FastTypeViewDelegate
{
public:
    virtual ~FastTypeViewDelegate() = default;
    // The row's check box was clicked.
    virtual void checkBoxButtonAction(qint32 tag) = 0;
    // The row's detail button was clicked.
    virtual void detailButtonAction(qint32 tag) = 0;
};

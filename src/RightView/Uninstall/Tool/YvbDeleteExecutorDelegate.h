#pragma once

#include "RightView/Uninstall/Tool/YbAppItem.h"

// What a deletion of related files reports, once per item and in list order, from the thread that
// deletes. The listener hands each report to the main thread itself.
class YvbDeleteExecutorDelegate
{
public:
    virtual ~YvbDeleteExecutorDelegate() = default;
    // The item is gone. existedAtStart tells whether anything was at its path when its removal
    // started: an item that was already gone frees nothing.
    virtual void deleteRelatedFile(const YbAppItemPtr& item, bool existedAtStart) = 0;
    // The item could not be removed.
    virtual void deleteRelatedFileFail(const YbAppItemPtr& item) = 0;
};

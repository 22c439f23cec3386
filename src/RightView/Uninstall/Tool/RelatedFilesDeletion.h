#pragma once

#include "RightView/Uninstall/Tool/UninstallProgressDelegate.h"
#include "RightView/Uninstall/Tool/YbAppItem.h"

#include <QString>
#include <functional>

// Where the related-files window hands an uninstall over once the user confirmed it: the delete
// executor and its progress window. The window calls, on the main thread and in this order:
// executeDelete with the checked items (each path once), then showProgress, which runs the progress
// window modally; while it runs, the window feeds it with changeLabel and changeProgressValue from
// the reports it hears.
class RelatedFilesDeletion
{
public:
    // One item's report: removed (deleted) or not, and whether anything was at its path when its
    // removal started.
    using Report = std::function<void(const YbAppItemPtr& item, bool deleted, bool existedAtStart)>;

    virtual ~RelatedFilesDeletion() = default;

    // Starts removing items one by one, in this order, off the main thread, and returns at once.
    // Each item is reported exactly once to report, on the main thread and in list order, as long
    // as this deletion lives; once it is gone the reports are dropped and the run still goes to
    // its end.
    virtual void executeDelete(const YbAppItemList& items, Report report) = 0;

    // Shows the progress window modally and returns once the user closed it; closing it (OK or the
    // close box) calls end->uninstallEnd() first. end outlives the call.
    virtual void showProgress(UninstallProgressDelegate* end) = 0;

    // The bar's value in per cent and the path of the item just reported; from 100 on the window
    // shows its end view.
    virtual void changeProgressValue(int percent, const QString& path) = 0;
    // The end view's message.
    virtual void changeLabel(const QString& message) = 0;
};

#pragma once

#include <QString>

// What the junk scanner tells the page while it runs, always on the main thread: which category
// has just been finished and which path it is looking at. The scanner performs the operations its
// progressSEL and pathSEL name on its delegate.
class FastCleanScanFileDelegate
{
public:
    virtual ~FastCleanScanFileDelegate() = default;

    // A category is complete: its index, 0 to 5 (also for a category a stop left empty).
    virtual void getProgress(int index) = 0;
    // A path the scan has just visited.
    virtual void getPath(const QString& path) = 0;
};

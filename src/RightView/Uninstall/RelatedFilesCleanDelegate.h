#pragma once

// What the related-files window tells the uninstaller page: the user closed the result of an
// uninstall, so the page takes the entries that are gone out of its lists. Main thread.
class RelatedFilesCleanDelegate
{
public:
    virtual ~RelatedFilesCleanDelegate() = default;
    virtual void completeCleanRelatedFiles() = 0;
};

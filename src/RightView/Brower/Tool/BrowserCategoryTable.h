#pragma once

#include <QString>

// The data categories of a browser profile: each key's label, image, description and data path.
// Keys are compared exactly, letter case included; a key outside the table is shown under its own
// name, with no image and no description, and has no data path of its own.
class BrowserCategoryTable
{
public:
    BrowserCategoryTable() = delete;

    static QString labelForKey(const QString& key);
    static QString getIconWithKey(const QString& key);        // "" for none
    static QString getDescriptionWithKey(const QString& key); // "" for none

    // The key's data path for a profile folder of the browser. "Caches" lies in the user's Caches
    // folder (userFolder + "/Library/Caches"), in the browser's own folder named after the profile
    // folder (the Edge channels' folders as MicrosoftEdgeManager names them; QQ Browser keeps one
    // cache folder for all its profiles); keys without a path of their own ("Form Values",
    // "Download History", keys outside the table, and "Caches" of a browser whose caches are not in
    // one folder) give the profile folder itself, which nothing ever totals or clears.
    static QString getDataPathForKey(const QString& key, const QString& profilePath, const QString& browserKey,
                                     const QString& userFolder);
};

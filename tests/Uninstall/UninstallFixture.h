#pragma once

#include "Platform/PropertyList.h"
#include "RightView/Uninstall/Tool/RelatedAppFilesScanner.h"
#include "support/TempHome.h"

#include <QDir>
#include <QStringList>
#include <QVariantMap>
#include <algorithm>

// An application bundle with the given info dictionary (none when info is empty).
inline QString writeApp(const TempHome& home, const QString& relative, const QVariantMap& info)
{
    const QString path = home.makeDir(relative + QStringLiteral("/Contents"));
    if (!info.isEmpty())
        PropertyList::writeFile(path + QStringLiteral("/Info.plist"), info);
    return home.file(relative);
}

// The folders of a search in home, the shared folder being home's "Users/Shared".
inline RelatedFilesFolders foldersIn(const TempHome& home)
{
    return {home.path(), home.file(QStringLiteral("Users/Shared"))};
}

// The records' paths relative to home, in list order.
inline QStringList relativePaths(const YbAppItemList& items, const TempHome& home)
{
    QStringList paths;
    for (const YbAppItemPtr& item : items)
        paths.append(item->path.startsWith(home.path() + QLatin1Char('/')) ? item->path.mid(home.path().size() + 1)
                                                                           : item->path);
    return paths;
}

inline QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

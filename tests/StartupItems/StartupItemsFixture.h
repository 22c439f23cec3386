#pragma once

// A home folder laid out as a Mac's for the startup items: the user's Library, a local-domain
// Library and application folders of its own, and the engine's services pointing at them, with a
// guarded deleter over that home and a login-item list in memory.

#include "Platform/FileOperations.h"
#include "Platform/PropertyList.h"
#include "RightView/StarupItems/Tool/StartupItemRemover.h"
#include "RightView/StarupItems/Tool/StartupItemSources.h"
#include "support/DeleterHarness.h"
#include "support/FakeLoginItemList.h"
#include "support/SystemBackends.h"

#include <QFile>
#include <QStringList>
#include <algorithm>

struct StartupItemsFixture {
    DeleterHarness harness;
    const TempHome& home = harness.home;
    std::unique_ptr<GetAuthorization> deleter = harness.makeDeleter();
    FakeLoginItemList loginItems;

    StartupItemFolders folders() const
    {
        StartupItemFolders folders;
        folders.home = home.path();
        folders.localLibrary = home.file(QStringLiteral("Root/Library"));
        folders.applications = home.file(QStringLiteral("Root/Applications"));
        folders.systemApplications = home.file(QStringLiteral("Root/System/Applications"));
        return folders;
    }

    // The listing is recorded through the platform's file operations, as the program does.
    StartupItemSources::Services services() { return {folders(), &loginItems, &systemFiles()}; }

    StartupItemRemover::Services removal(StartupItemSources* sources)
    {
        return {&loginItems, deleter.get(), sources};
    }

    // A launch property list at path (relative to the home folder) with its keys.
    QString writePlist(const QString& relative, const QVariantMap& keys) const
    {
        home.makeDir(relative.section(QLatin1Char('/'), 0, -2));
        const QString path = home.file(relative);
        PropertyList::writeFile(path, keys);
        return path;
    }

    // An application bundle with an executable of its own name in Contents/MacOS.
    QString writeApp(const QString& relative) const
    {
        const QString name = relative.section(QLatin1Char('/'), -1).chopped(4);
        home.writeFile(relative + QStringLiteral("/Contents/MacOS/") + name, "binary");
        return home.file(relative);
    }
};

// name | kind text | path, of each record, sorted by path.
inline QStringList describe(const JtLoginStartItemList& records)
{
    QStringList lines;
    for (const JtLoginStartItemPtr& record : records)
        lines.append(record->name + QStringLiteral(" | ") + record->subName + QStringLiteral(" | ") + record->path);
    std::sort(lines.begin(), lines.end(), [](const QString& a, const QString& b) {
        return a.section(QStringLiteral(" | "), 2) < b.section(QStringLiteral(" | "), 2);
    });
    return lines;
}

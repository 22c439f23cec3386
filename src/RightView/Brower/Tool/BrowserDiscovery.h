#pragma once

#include "RightView/Brower/Tool/BrowerObj.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <atomic>
#include <functional>
#include <optional>
#include <utility>

struct BrowserCleanerServices;

// Finds the installed browsers in the application folders and each browser's profiles in the
// user's Application Support folder, and builds one entry per profile (or per browser without
// profiles) with its categories. Only reads the disk.
//
// The walk of an application folder enters real folders and links to folders that lie inside one
// of the search roots, each folder once (by device and file number), so a cycle of links ends and a
// link out of the roots is not followed; bundles are never entered. A profile folder must be a real
// folder, not a link.
class BrowserDiscovery
{
public:
    using CategorySizer = std::function<void(BrowerObj& category)>;

    // historyTemp: the categories of each browser key (HistoryTemp.plist). sizer fills in a new
    // category's size text and check state. stop, when given, ends the walk early once set.
    BrowserDiscovery(const BrowserCleanerServices& services, QVariantMap historyTemp, CategorySizer sizer,
                     const std::atomic<bool>* stop = nullptr);

    // The user's, the local and the network Applications folders, then the local Developer
    // folder's Applications folder.
    static QStringList applicationPaths(const QString& homeDirectory);

    // Walks the folder and appends the entries of every browser found.
    void applicationsInPath(const QString& folder, BrowerObjList& browserArr);

    // Appends the entries of one browser's profiles in its data folder; one fallback entry named
    // with "/Default" whose profile folder is the data folder itself when no profile qualifies.
    void addBrowserProfilesForPath(const QString& dataFolder, const QString& browserName, const QString& browserKey,
                                   const QString& applicationPath, BrowerObjList& browserArr);

    // The profile's own name: "profile" → "name" of its "Preferences" file, when that is a
    // non-empty text.
    static std::optional<QString> getChromeProfileNameFromPath(const QString& profileFolder);

    // Builds an entry's categories from the browser's keys in historyTemp. With a profile folder
    // the data paths come from the key-to-path rule; without one, from the browser's templates,
    // "%@" standing for the login name (a template that is not an absolute path gives none).
    void getSubArrWithKey(const QString& browserKey, BrowerObj& entry, const QString& profilePath);

private:
    void walk(const QString& folder, BrowerObjList& browserArr);
    void addApplication(const QString& path, BrowerObjList& browserArr);
    BrowerObjPtr makeEntry(const QString& name, const QString& browserKey, const QString& browserName,
                           const QString& applicationPath) const;
    bool isInsideSearchRoots(const QString& folder) const;
    bool stopped() const { return m_stop && m_stop->load(); }

    const BrowserCleanerServices& m_services;
    QVariantMap m_historyTemp;
    CategorySizer m_sizer;
    const std::atomic<bool>* m_stop;
    QStringList m_canonicalRoots;
    QSet<std::pair<quint64, quint64>> m_visited;
};

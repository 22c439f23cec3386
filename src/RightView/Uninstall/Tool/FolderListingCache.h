#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <unordered_map>

// The listings of the folders one related-files search looks in, each folder read once however
// many names are looked up in it. A name lookup is a hash lookup of the entry names in lower case.
// Lives for one search, on one thread.
class FolderListingCache
{
public:
    // The names of the folder's entries (hidden ones included, "." and ".." never), in listing
    // order; none for a folder that cannot be listed.
    const QStringList& namesIn(const QString& folder);

    // The positions, in namesIn(folder), of the entries whose name in lower case is one of
    // lowerCaseNames, in listing order, each once.
    QList<qsizetype> positionsOf(const QString& folder, const QStringList& lowerCaseNames);

private:
    struct Listing {
        QStringList names;
        QMultiHash<QString, qsizetype> byLowerCaseName;
    };
    const Listing& listing(const QString& folder);

    // Node-based, so a listing handed out stays where it is while others are added.
    std::unordered_map<QString, Listing> m_listings;
};

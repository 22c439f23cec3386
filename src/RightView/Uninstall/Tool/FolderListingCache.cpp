/*
 * Reads a folder's entry names at the first request and answers later ones from memory, with an
 * index from lower-case name to position. A folder that could not be listed is remembered as empty
 * and not tried again.
 */
#include "RightView/Uninstall/Tool/FolderListingCache.h"

#include "Platform/DirectoryEnumerator.h"

#include <algorithm>

const FolderListingCache::Listing& FolderListingCache::listing(const QString& folder)
{
    auto found = m_listings.find(folder);
    if (found != m_listings.end())
        return found->second;
    Listing listing;
    // Only names are compared here: the entries are not looked at.
    listing.names = DirectoryEnumerator::namesInDirectory(folder);
    listing.byLowerCaseName.reserve(listing.names.size());
    // Two entries may differ only in case: "Foo" and "foo" both go under "foo", hence the
    // multi-hash.
    for (qsizetype i = 0; i < listing.names.size(); ++i)
        listing.byLowerCaseName.insert(listing.names.at(i).toLower(), i);
    return m_listings.emplace(folder, std::move(listing)).first->second;
}

const QStringList& FolderListingCache::namesIn(const QString& folder) { return listing(folder).names; }

QList<qsizetype> FolderListingCache::positionsOf(const QString& folder, const QStringList& lowerCaseNames)
{
    const Listing& entries = listing(folder);
    QList<qsizetype> positions;
    for (const QString& name : lowerCaseNames) {
        for (auto it = entries.byLowerCaseName.constFind(name); it != entries.byLowerCaseName.cend() && it.key() == name;
             ++it)
            positions.append(it.value());
    }
    // Hash order and the order of the asked names say nothing about listing order; sorting
    // restores it and brings repeats together for unique().
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    return positions;
}

#pragma once

#include "Platform/Error.h"

#include <QByteArray>
#include <QString>
#include <optional>

// Bookmarks of file-system items: data that finds an item again in a later run, and the security
// scope entered around using it. A resolved bookmark is a file URL, kept here as its path.
class BookmarkService
{
public:
    static constexpr quint32 creationWithSecurityScope = 1u << 11;   // 2048
    static constexpr quint32 resolutionWithSecurityScope = 1u << 10; // 1024

    virtual ~BookmarkService() = default;

    virtual std::optional<QByteArray> createBookmarkData(const QString& path, quint32 options, Error* error) = 0;
    // The path the data resolves to now; *isStale is set when the data should be made afresh.
    virtual std::optional<QString> resolveBookmarkData(const QByteArray& data, quint32 options, bool* isStale,
                                                       Error* error) = 0;
    virtual bool startAccessingSecurityScopedResource(const QString& url) = 0;
    virtual void stopAccessingSecurityScopedResource(const QString& url) = 0;
};

// Linux backend. There are no sandbox scopes: the data records the path with the device and inode
// of the item there; it resolves to that path while an item exists there, and is stale when that
// item is another one (device or inode changed). Entering and leaving a scope always succeed.
class LinuxBookmarkService : public BookmarkService
{
public:
    std::optional<QByteArray> createBookmarkData(const QString& path, quint32 options, Error* error) override;
    std::optional<QString> resolveBookmarkData(const QByteArray& data, quint32 options, bool* isStale,
                                               Error* error) override;
    bool startAccessingSecurityScopedResource(const QString& url) override;
    void stopAccessingSecurityScopedResource(const QString& url) override;
};

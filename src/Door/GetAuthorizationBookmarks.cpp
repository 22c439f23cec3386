// The guarded deleter's bookmarks: paths granted once, found again in a later run.

#include "Door/GetAuthorization.h"

#include "Platform/BookmarkService.h"
#include "Platform/FileOperations.h"
#include "Platform/UserDefaults.h"
#include "Door/KwPathSafety.h"

namespace {

const QString bookmarkKeyPrefix = QStringLiteral("Bookmark_");

// The stored key: the prefix and the path with every "/" written as "_". Existing stores use this
// form, so it stays, lossy as it is: the path read back from a key is only a guess.
QString bookmarkKey(const QString& path)
{
    QString encoded = path;
    encoded.replace(QLatin1Char('/'), QLatin1Char('_'));
    return bookmarkKeyPrefix + encoded;
}

} // namespace

QSet<QString> GetAuthorization::authorizedPaths() const
{
    std::lock_guard lock(m_bookmarkLock);
    return m_authorizedPaths;
}

QHash<QString, QByteArray> GetAuthorization::securityBookmarks() const
{
    std::lock_guard lock(m_bookmarkLock);
    return m_securityBookmarks;
}

QHash<QString, QString> GetAuthorization::activeSecurityScopes() const
{
    std::lock_guard lock(m_bookmarkLock);
    return m_activeSecurityScopes;
}

bool GetAuthorization::saveSecurityBookmarkForPath(const QString& path, Error* error)
{
    const std::optional<QByteArray> data =
        m_services.bookmarks->createBookmarkData(path, BookmarkService::creationWithSecurityScope, error);
    if (!data)
        return false;
    {
        std::lock_guard lock(m_bookmarkLock);
        m_securityBookmarks.insert(path, *data);
    }
    if (UserDefaults* defaults = m_services.defaults) {
        defaults->setObject(bookmarkKey(path), *data);
        defaults->synchronize();
    }
    // A bookmark made this moment that already reads as stale is not renewed again: that would
    // never end.
    return resolveSecurityBookmark(path, *data, false);
}

bool GetAuthorization::resolveSecurityBookmark(const QString& path, const QByteArray& data, bool renewWhenStale)
{
    bool stale = false;
    const std::optional<QString> url = m_services.bookmarks->resolveBookmarkData(
        data, BookmarkService::resolutionWithSecurityScope, &stale, nullptr);
    if (stale) {
        // Renewed for the item the bookmark really found, not for the path guessed back from its key.
        if (!renewWhenStale || !url)
            return false;
        return saveSecurityBookmarkForPath(*url, nullptr);
    }
    if (!url)
        return false;
    std::lock_guard lock(m_bookmarkLock);
    m_activeSecurityScopes.insert(path, *url);
    m_authorizedPaths.insert(path);
    return true;
}

void GetAuthorization::restoreSecurityBookmarks()
{
    if (!m_services.defaults)
        return;
    const QVariantMap stored = m_services.defaults->dictionaryRepresentation();
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        if (!it.key().startsWith(bookmarkKeyPrefix) || it.value().typeId() != QMetaType::QByteArray)
            continue;
        QString path = it.key().mid(bookmarkKeyPrefix.size());
        path.replace(QLatin1Char('_'), QLatin1Char('/'));
        resolveSecurityBookmark(path, it.value().toByteArray(), true);
    }
}

bool GetAuthorization::hasSecurityScopeForPath(const QString& path)
{
    QString url;
    {
        std::lock_guard lock(m_bookmarkLock);
        auto it = m_activeSecurityScopes.constFind(path);
        if (it == m_activeSecurityScopes.cend())
            return false;
        url = *it;
    }
    if (!m_services.bookmarks->startAccessingSecurityScopedResource(url))
        return false;
    m_services.bookmarks->stopAccessingSecurityScopedResource(url);
    return true;
}

void GetAuthorization::cleanupAllSecurityBookmarks()
{
    {
        std::lock_guard lock(m_bookmarkLock);
        for (const QString& url : std::as_const(m_activeSecurityScopes))
            m_services.bookmarks->stopAccessingSecurityScopedResource(url);
        m_activeSecurityScopes.clear();
        m_authorizedPaths.clear();
        m_securityBookmarks.clear();
    }
    clearPersistedAuthorizations();
}

void GetAuthorization::clearPersistedAuthorizations()
{
    UserDefaults* defaults = m_services.defaults;
    if (!defaults)
        return;
    const QVariantMap stored = defaults->dictionaryRepresentation();
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        if (it.key().startsWith(bookmarkKeyPrefix))
            defaults->removeObject(it.key());
    }
    defaults->synchronize();
}

void GetAuthorization::cleanupAllAuthorizations()
{
    cleanupAllSecurityBookmarks();
    revokeAuthorization();
}

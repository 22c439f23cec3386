/*
 * Fills, bundle by bundle, the tables that a leftover search looks things up in. Reading a bundle
 * takes its info dictionary and entitlements, records them, then walks its embedded folders and
 * starts over for each bundle found there. The outermost identifier is handed down that recursion
 * unchanged, so it owns bundles at any depth. Name lookups depend on what has been recorded so
 * far: a name with one owner answers "" once a second identifier bears it.
 */
#include "RightView/CleanJunker/Tool/QvJunkApplicationIndex.h"

#include "Platform/BundleInfoReader.h"
#include "Platform/CodeSigning.h"
#include "Platform/DirectoryEnumerator.h"
#include "Door/PathStandardizer.h"

#include <QVariantList>

namespace {

// A value of another type counts as absent and is not converted: a number 7 gives "", not "7".
QString stringValue(const QVariantMap& map, const QString& key)
{
    const QVariant value = map.value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

bool isEmbeddableBundleName(const QString& name)
{
    const QString extension = PathStandardizer::extension(name).toLower();
    return extension == QLatin1String("app") || extension == QLatin1String("appex") ||
           extension == QLatin1String("xpc");
}

} // namespace

void QvJunkApplicationIndex::addBundleAtURL(const QString& path, const QString& hostIdentifier)
{
    const QString standardized = PathStandardizer::standardize(path);
    // The path is marked before the bundle is read, so one that cannot be read is not tried again,
    // and a bundle reached twice keeps the result of its first visit.
    if (standardized.isEmpty() || m_visited.contains(standardized))
        return;
    m_visited.insert(standardized);

    const std::optional<QVariantMap> info = BundleInfoReader::infoDictionary(path);
    const QString identifier = info ? BundleInfoReader::bundleIdentifier(*info) : QString();
    if (identifier.isEmpty())
        return;

    const std::optional<QVariantMap> entitlements = m_codeSigning.entitlements(path);
    // With an application A holding a plug-in B that holds a service C, B and C are both recorded
    // with host A.
    const QString host = hostIdentifier.isEmpty() ? identifier : hostIdentifier;
    recordInfo(*info, standardized, entitlements, host);

    static const QStringList embeddedFolders = {
        QStringLiteral("Contents/PlugIns"),           QStringLiteral("Contents/XPCServices"),
        QStringLiteral("Contents/Frameworks"),        QStringLiteral("Contents/Library/LoginItems"),
        QStringLiteral("Contents/Helpers"),           QStringLiteral("Helpers"),
    };
    for (const QString& folder : embeddedFolders) {
        DirectoryEnumerator::enumerateDeeply(PathStandardizer::join(path, folder), true,
                                             [this, &host](const DirectoryEnumerator::Entry& entry) {
                                                 if (entry.isSymbolicLink())
                                                     return false;
                                                 if (isEmbeddableBundleName(entry.name)) {
                                                     // The recursive call walks the nested bundle's own
                                                     // embedded folders, so this walk need not enter it.
                                                     addBundleAtURL(entry.path, host);
                                                     return false;
                                                 }
                                                 return true; // frameworks and plain folders may hold bundles too
                                             });
    }
}

void QvJunkApplicationIndex::recordInfo(const QVariantMap& info, const QString& path,
                                        const std::optional<QVariantMap>& entitlements, const QString& hostIdentifier)
{
    const QString identifier = stringValue(info, QStringLiteral("CFBundleIdentifier"));
    if (identifier.isEmpty())
        return;
    m_identifiers.insert(identifier);
    if (!hostIdentifier.isEmpty() && !m_hostOwners.contains(identifier))
        m_hostOwners.insert(identifier, hostIdentifier);

    // A bundle is findable under up to three names, the last being its folder's, so
    // "/Applications/Foo.app" also answers to "Foo". Equal names add nothing, as the identifiers
    // are kept in a set.
    const QString names[] = {
        stringValue(info, QStringLiteral("CFBundleName")),
        stringValue(info, QStringLiteral("CFBundleDisplayName")),
        PathStandardizer::withoutExtension(PathStandardizer::lastComponent(path)),
    };
    for (const QString& name : names)
        if (!name.isEmpty())
            m_names[name].insert(identifier);

    if (!entitlements)
        return;
    const QVariant groups = entitlements->value(QStringLiteral("com.apple.security.application-groups"));
    // An array may be held as either list type; with anything else the bundle claims no groups.
    if (groups.typeId() != QMetaType::QVariantList && groups.typeId() != QMetaType::QStringList)
        return;
    for (const QVariant& group : groups.toList())
        if (group.typeId() == QMetaType::QString && !group.toString().isEmpty())
            m_groupOwners[group.toString()].insert(identifier);
}

QString QvJunkApplicationIndex::uniqueOwnerForName(const QString& name) const
{
    // Two copies of an application share one identifier and still count as a single owner.
    const auto found = m_names.constFind(name);
    if (found == m_names.cend() || found->size() != 1)
        return QString();
    return *found->cbegin();
}

#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <optional>

class CodeSigning;

// The installed applications one leftover search knows about: the bundles read from the
// application folders, from running applications and from the registry, together with the
// bundles embedded in them (plug-ins, XPC services, helpers, login items), and who hosts whom.
//
// An index lives for one search on one thread; it is not shared and does no locking. All
// comparisons of names and identifiers are exact and case-sensitive.
class QvJunkApplicationIndex
{
public:
    // An index that reads the bundles' entitlements through codeSigning, which must outlive it.
    explicit QvJunkApplicationIndex(CodeSigning& codeSigning) : m_codeSigning(codeSigning) {}

    // Bundle identifiers known to be installed. The leftover search also adds other evidence of
    // installation and uses the set as its installed set.
    QSet<QString>& identifiers() { return m_identifiers; }
    const QSet<QString>& identifiers() const { return m_identifiers; }
    // Application name → identifiers of the bundles that bear it.
    QHash<QString, QSet<QString>>& names() { return m_names; }
    const QHash<QString, QSet<QString>>& names() const { return m_names; }
    // Application group → identifiers of the bundles whose signature claims the group.
    QHash<QString, QSet<QString>>& groupOwners() { return m_groupOwners; }
    const QHash<QString, QSet<QString>>& groupOwners() const { return m_groupOwners; }
    // Identifier → identifier of the top-level application holding the bundle (itself for a
    // top-level application).
    QHash<QString, QString>& hostOwners() { return m_hostOwners; }
    const QHash<QString, QString>& hostOwners() const { return m_hostOwners; }
    // Standardized paths of the bundles already read.
    QSet<QString>& visited() { return m_visited; }
    const QSet<QString>& visited() const { return m_visited; }

    // Reads the bundle at path and, recursively, the application, extension and XPC bundles in
    // its "Contents/PlugIns", "Contents/XPCServices", "Contents/Frameworks",
    // "Contents/Library/LoginItems", "Contents/Helpers" and "Helpers" folders, which are hosted by
    // hostIdentifier when it is given, else by this bundle. A bundle is read once per index; one
    // without an identifier is passed over.
    void addBundleAtURL(const QString& path, const QString& hostIdentifier = QString());

    // Records one bundle from its info dictionary: nothing without a "CFBundleIdentifier" string.
    // The first host recorded for an identifier stays.
    void recordInfo(const QVariantMap& info, const QString& path, const std::optional<QVariantMap>& entitlements,
                    const QString& hostIdentifier);

    // The one identifier that bears this name; "" when none or several do.
    QString uniqueOwnerForName(const QString& name) const;

private:
    CodeSigning& m_codeSigning;
    QSet<QString> m_identifiers;
    QHash<QString, QSet<QString>> m_names;
    QHash<QString, QSet<QString>> m_groupOwners;
    QHash<QString, QString> m_hostOwners;
    QSet<QString> m_visited;
};

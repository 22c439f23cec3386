#pragma once

#include "Platform/PropertyList.h"

#include <QDir>
#include <QString>
#include <QVariantMap>

// Makes an application-style bundle folder at path with a "Contents/Info.plist" holding the given
// identifier and, when not empty, names. An empty identifier makes a bundle without Info.plist.
inline QString writeBundle(const QString& path, const QString& identifier, const QString& bundleName = QString(),
                           const QString& displayName = QString())
{
    QDir().mkpath(path + QStringLiteral("/Contents"));
    if (identifier.isEmpty())
        return path;
    QVariantMap info{{QStringLiteral("CFBundleIdentifier"), identifier}};
    if (!bundleName.isEmpty())
        info.insert(QStringLiteral("CFBundleName"), bundleName);
    if (!displayName.isEmpty())
        info.insert(QStringLiteral("CFBundleDisplayName"), displayName);
    PropertyList::writeFile(path + QStringLiteral("/Contents/Info.plist"), info);
    return path;
}

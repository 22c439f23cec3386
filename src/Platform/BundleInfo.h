#pragma once

#include <QString>

// The application bundle's identity, as its info dictionary would give it ("CFBundleIdentifier" and
// "CFBundleName"). Everything that needs the identifier or the name reads it from here.
namespace BundleInfo {

inline QString bundleIdentifier() { return QStringLiteral("com.velmora.Pomvex"); }
inline QString bundleName() { return QStringLiteral("Pomvex"); }

} // namespace BundleInfo

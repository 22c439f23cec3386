#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

// Reads what a bundle on disk says about itself: the info dictionary in its "Contents/Info.plist"
// and the bundle identifier in it. (The program's own identity is in BundleInfo.h.)
//
// Bundles and containers under the home folder are written by anyone who can write there, so their
// property lists are read defensively: only a regular file of at most maxPropertyListBytes is read
// (a named pipe would block the reader, a huge file would only cost memory), and anything that does
// not parse as a dictionary counts as absent.
namespace BundleInfoReader {

constexpr qint64 maxPropertyListBytes = 1024 * 1024;

// The info dictionary of the bundle at bundlePath; nothing when it has none or it cannot be read.
std::optional<QVariantMap> infoDictionary(const QString& bundlePath);

// The info dictionary's "CFBundleIdentifier" when it is a string; "" otherwise.
QString bundleIdentifier(const QString& bundlePath);
QString bundleIdentifier(const QVariantMap& info);

// The name the file manager shows for the bundle at bundlePath: its folder's name without the
// ".app" extension (other names as they stand).
QString displayName(const QString& bundlePath);

// The top-level dictionary of the property-list file at path, read as described above. With
// followFinalLink unset, a file that is a symbolic link counts as absent.
std::optional<QVariantMap> readDictionaryFile(const QString& path, bool followFinalLink);

} // namespace BundleInfoReader

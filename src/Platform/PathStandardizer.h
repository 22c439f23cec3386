#pragma once

#include <QString>

// Path standardization as the platform's path call does it: a leading "~" becomes the home folder,
// ".", ".." and repeated or trailing "/" are folded (lexically, nothing is resolved), and a leading
// "/private" is dropped when the rest of the path names something that exists ("/private/var/x"
// becomes "/var/x" on a disk where "/var/x" can be reached).
namespace PathStandardizer {

QString standardize(const QString& path);

// The last component of a path, ignoring a trailing "/" ("" for "/" and "").
QString lastComponent(const QString& path);

// The extension of a file name: what follows its last "." when that is not the first character
// ("" for "name", ".hidden" and "name."). Compared as it stands: callers lower-case it where a rule
// says so.
QString extension(const QString& name);

// The name without its extension (the name itself when it has none).
QString withoutExtension(const QString& name);

// base + "/" + relative, without doubling the separator.
QString join(const QString& base, const QString& relative);

} // namespace PathStandardizer

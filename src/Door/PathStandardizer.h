#pragma once

#include "Platform/PathNames.h"

#include <QString>

// Path standardization as the platform's path call does it: a leading "~" becomes the home folder,
// ".", ".." and repeated or trailing "/" are folded (lexically, nothing is resolved), and a leading
// "/private" is dropped where the system's own top-level link leads there ("/private/var/x" becomes
// "/var/x" on a disk where "/var" is a link to "/private/var", whether or not "x" exists, so that a
// path, its resolved form and a root of the path-safety rules all come to the same form).
namespace PathStandardizer {

QString standardize(const QString& path);

// The name parts, so that code reading paths needs this one namespace.
using PathNames::extension;
using PathNames::join;
using PathNames::lastComponent;
using PathNames::withoutExtension;

} // namespace PathStandardizer

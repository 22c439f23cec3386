#pragma once

#include "Platform/PathNames.h"

#include <QString>

// Path standardization as the platform's path call does it: a leading "~" becomes the home folder,
// ".", ".." and repeated or trailing "/" are folded (lexically, nothing is resolved), and a leading
// "/private" is dropped when the rest of the path names something that exists ("/private/var/x"
// becomes "/var/x" on a disk where "/var/x" can be reached).
namespace PathStandardizer {

QString standardize(const QString& path);

// The name parts, so that code reading paths needs this one namespace.
using PathNames::extension;
using PathNames::join;
using PathNames::lastComponent;
using PathNames::withoutExtension;

} // namespace PathStandardizer

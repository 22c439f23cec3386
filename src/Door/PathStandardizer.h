#pragma once

#include "Platform/PathNames.h"

#include <QString>

// The one standard form of a path, as the platform's path call makes it: a leading "~" becomes the
// home folder, ".", ".." and repeated or trailing "/" are folded (lexically, nothing is resolved),
// and a leading "/private" is dropped where the system's own top-level link leads there
// ("/private/var/x" becomes "/var/x" on a disk where "/var" is a link to "/private/var", whether or
// not "x" exists, so that a path, its resolved form and a root of the path-safety rules all come to
// the same form).
namespace PathStandardizer {

QString standardize(const QString& path);

// The lexical fold alone, the first step of standardize: the "~", ".", ".." and "/" rules above,
// with no file-system access ("" stays ""; a relative path stays relative and may climb above its
// start; "/.." is "/"). A removal walks from this form (Platform/PhysicalPath resolves the system's
// own top-level links on the way), and a path that cannot be resolved is named in it.
QString folded(const QString& path);

// The name parts, so that code reading paths needs this one namespace.
using PathNames::extension;
using PathNames::join;
using PathNames::lastComponent;
using PathNames::withoutExtension;

} // namespace PathStandardizer

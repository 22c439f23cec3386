#pragma once

#include <QString>

// The name parts of a path, read from the string alone: nothing is looked up on disk.
namespace PathNames {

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

} // namespace PathNames

#pragma once

#include <QByteArray>

// The form of a path in which an entry is reached without following links: absolute (a relative
// path is taken from the working folder), folded lexically (".", "..", repeated and trailing "/"),
// and with the system's own top-level links resolved once ("/var" -> "/private/var", "/tmp",
// "/etc", "/bin" -> "/usr/bin": links directly in "/", which only the system can place). No other
// link is resolved: whoever opens the path walks the rest without following any.
class PhysicalPath
{
public:
    PhysicalPath() = delete;

    // "" for an empty path. The entry itself is never resolved, a top-level link included.
    static QByteArray standardForm(const QByteArray& path);

    // Where the entry of "/" named top ("/var") leads when it is a symbolic link ("/private/var"),
    // with every link resolved; "" when it is no link (or a dangling one).
    static QByteArray topLevelLinkTarget(const QByteArray& top);

    // The path of an existing entry with every symbolic link resolved, as realpath gives it; ""
    // when some component is missing.
    static QByteArray resolvedPath(const QByteArray& path);

    // The folder part of a standard form ("/" for "/x") and its last component.
    static QByteArray folderOf(const QByteArray& standardForm);
    static QByteArray nameOf(const QByteArray& standardForm);
};
